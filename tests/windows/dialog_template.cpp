/*
 * Decodes a dialog resource into a DialogTemplate in one pass from front to back.
 * ReadDialogTemplate finds the resource, tells the plain from the extended layout by the first
 * four bytes, then takes the fields through TemplateReader, whose cursor moves past whatever it
 * returns. The calls must follow the stored order exactly, since one field missed or read at the
 * wrong width shifts everything after it. The caller's *out is assigned only after the last
 * control has been read.
 */
#include "dialog_template.h"

#include <cstdint>
#include <cstring>

namespace wintest {
namespace {

// Walks the template's words; strings are UTF-16 and hold ASCII here.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* start) : base(start), at(start) {}
  WORD Word() {
    WORD value;
    std::memcpy(&value, at, 2);
    at += 2;
    return value;
  }
  DWORD Dword() {
    DWORD value;
    std::memcpy(&value, at, 4);
    at += 4;
    return value;
  }
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() { return *at++; }
  std::string Text() {
    std::string text;
    for (WORD c = Word(); c != 0; c = Word()) text += static_cast<char>(c);
    return text;
  }
  // A name or an ordinal: 0 is none, 0xFFFF is followed by the ordinal.
  std::string NameOrOrdinal(WORD* ordinal) {
    *ordinal = 0;
    // The first word is peeked without moving the cursor, because for a name it is already the
    // first character that Text must read.
    WORD first;
    std::memcpy(&first, at, 2);
    if (first == 0xFFFF) {
      at += 2;
      *ordinal = Word();
      return std::string();
    }
    return Text();
  }
  void Skip(size_t bytes) { at += bytes; }
  // Counts from the start of the template, not from the memory address: a cursor at offset 70
  // moves to 72, one at 72 stays.
  void AlignDword() {
    while ((at - base) % 4 != 0) ++at;
  }

 private:
  const BYTE* base;
  const BYTE* at;
};

std::string PredefinedClass(WORD atom) {
  switch (atom) {
    case 0x0080: return "BUTTON";
    case 0x0081: return "EDIT";
    case 0x0082: return "STATIC";
    case 0x0083: return "LISTBOX";
    case 0x0084: return "SCROLLBAR";
    case 0x0085: return "COMBOBOX";
    default: return "#" + std::to_string(atom);
  }
}

}  // namespace

bool ReadDialogTemplate(HMODULE module, int dialogId, DialogTemplate* out) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(dialogId), MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes) return false;

  TemplateReader reader(bytes);
  DialogTemplate dialog;
  WORD count = 0;
  WORD signature[2];
  std::memcpy(signature, bytes, 4);
  // An extended template starts with version 1 and the signature 0xFFFF, where a plain one has its
  // style. The test copies from bytes, so the reader still stands at offset 0 for either branch.
  dialog.extended = signature[0] == 1 && signature[1] == 0xFFFF;
  if (dialog.extended) {
    reader.Skip(4 + 4);  // version, signature, help id
    dialog.exStyle = reader.Dword();
    dialog.style = reader.Dword();
  } else {
    // The plain layout stores style before extended style, the reverse of the extended one; the
    // controls below differ in the same way.
    dialog.style = reader.Dword();
    dialog.exStyle = reader.Dword();
  }
  count = reader.Word();
  dialog.x = reader.Short();
  dialog.y = reader.Short();
  dialog.cx = reader.Short();
  dialog.cy = reader.Short();
  WORD ordinal;
  reader.NameOrOrdinal(&ordinal);  // menu
  reader.NameOrOrdinal(&ordinal);  // window class
  dialog.caption = reader.Text();
  if (dialog.style & DS_SETFONT) {
    dialog.fontSize = reader.Word();
    if (dialog.extended) reader.Skip(2 + 1 + 1);  // weight, italic, character set
    dialog.fontName = reader.Text();
  }

  for (WORD i = 0; i < count; ++i) {
    reader.AlignDword();
    TemplateControl control;
    if (dialog.extended) {
      reader.Skip(4);  // help id
      control.exStyle = reader.Dword();
      control.style = reader.Dword();
    } else {
      control.style = reader.Dword();
      control.exStyle = reader.Dword();
    }
    control.x = reader.Short();
    control.y = reader.Short();
    control.cx = reader.Short();
    control.cy = reader.Short();
    // The id takes four bytes in the extended layout and two in the plain one, so the width read
    // here decides where the class field begins.
    control.id = dialog.extended ? static_cast<int>(reader.Dword()) : reader.Word();
    WORD atom;
    control.className = reader.NameOrOrdinal(&atom);
    // An ordinal class comes back as an empty string with its atom set, so 0x0080 turns into
    // "BUTTON"; a class stored by name leaves atom at 0 and keeps its text.
    if (atom != 0) control.className = PredefinedClass(atom);
    control.text = reader.NameOrOrdinal(&atom);
    const WORD extra = reader.Word();
    reader.Skip(extra);
    dialog.controls.push_back(control);
  }
  *out = dialog;
  return true;
}

}  // namespace wintest
