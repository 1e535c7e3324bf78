// plughost describe MODULE: loads a module as the host does and prints every
// answer of its exports, its class descriptor and its object's text and
// number operations, one call a line, in the order the host makes them.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/outcome.h"
#include "host/bmm.h"
#include "host/flt.h"
#include "modules/module_session.h"
#include "system/console.h"

namespace {

// Texts are copied at once: every text answer of a module shares one buffer.
std::string Text(const char* text) {
  // Printed without quotes, so a null pointer can be told from a module's text that reads "null".
  if (text == nullptr) return "null";
  std::string quoted = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    // Where char is signed, a byte such as 0xE9 would be negative: it would pass for a control
    // character and print with extra leading F digits. As unsigned it gives \xE9.
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += *c;
    } else if (byte == '\n') {
      quoted += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += *c;
    }
  }
  return quoted + "\"";
}

std::string Number(unsigned long long value) { return std::to_string(value); }
std::string SignedNumber(long long value) { return std::to_string(value); }
// Gives a value both ways, so 16 becomes "16 (0x10)".
std::string NumberAndHex(unsigned long value) {
  char text[48];
  std::snprintf(text, sizeof text, "%lu (0x%lX)", value, value);
  return text;
}
// Tells only whether there is a pointer, since an address can change from run to run.
std::string Pointer(const void* pointer) { return pointer == nullptr ? "null" : "non-null"; }

// The answer is an argument, so the module's call has returned before its line is printed. A call
// that never returns therefore leaves the line of the call before it as the last one.
void Line(const std::string& call, const std::string& answer) {
  PrintFormatted(stdout, "%s: %s\n", call.c_str(), answer.c_str());
}

// Each call is a statement of its own, which fixes the order the module sees. Joining two calls
// into one expression could let the compiler swap them.
void DescribeDescriptor(ClassDescriptor* d, const std::string& name) {
  Line(name + ".1()", SignedNumber(d->Operation1()));
  Line(name + ".3(0)", SignedNumber(d->Operation3(0)));
  Line(name + ".4(0)", SignedNumber(d->Operation4(0)));
  Line(name + ".ClassName()", Text(d->ClassName()));
  Line(name + ".SuperClassId()", NumberAndHex(d->SuperClassId()));
  // Both parts start as all ones, so a part the module leaves unwritten shows up as 0xFFFFFFFF.
  ClassId id{0xFFFFFFFFu, 0xFFFFFFFFu};
  // The module answers twice here, through the filled-in id and through the returned pointer. The
  // line prints the id's contents and says whether the pointer is the one passed in, null or
  // another.
  const ClassId* answered = d->ClassIdentity(&id);
  char identity[96];
  std::snprintf(identity, sizeof identity, "(0x%08lX, 0x%08lX), %s",
                static_cast<unsigned long>(id.partA), static_cast<unsigned long>(id.partB),
                answered == &id ? "answered the same pointer"
                                : (answered == nullptr ? "answered null" : "answered another pointer"));
  Line(name + ".ClassIdentity(&id)", identity);
  Line(name + ".Category()", Text(d->Category()));
  Line(name + ".9(0)", SignedNumber(d->Operation9(0)));
  Line(name + ".10()", SignedNumber(d->Operation10()));
  // There is no answer to print for this call or for Operation12, so the line "nothing" shows only
  // that the call came back.
  d->Operation11(0);
  Line(name + ".11(0)", "nothing");
  d->Operation12(0);
  Line(name + ".12(0)", "nothing");
  Line(name + ".13()", SignedNumber(d->Operation13()));
  Line(name + ".14(0)", SignedNumber(d->Operation14(0)));
  Line(name + ".15(0)", SignedNumber(d->Operation15(0)));
}

void DescribeReader(BitmapIO* reader) {
  Line("reader.ExtensionCount()", SignedNumber(reader->ExtensionCount()));
  Line("reader.ExtensionText(0)", Text(reader->ExtensionText(0)));
  Line("reader.LongDescription()", Text(reader->LongDescription()));
  Line("reader.ShortDescription()", Text(reader->ShortDescription()));
  Line("reader.AuthorText()", Text(reader->AuthorText()));
  Line("reader.CopyrightText()", Text(reader->CopyrightText()));
  Line("reader.VersionNumber()", Number(reader->VersionNumber()));
  Line("reader.CapabilityFlags()", NumberAndHex(static_cast<unsigned long>(reader->CapabilityFlags())));
  Line("reader.12(0, 0)", SignedNumber(reader->Operation12(0, 0)));
  Line("reader.13()", SignedNumber(reader->Operation13()));
  Line("reader.14(0)", SignedNumber(reader->Operation14(0)));
  Line("reader.15(0)", SignedNumber(reader->Operation15(0)));
  Line("reader.ChannelsRequired()", Number(reader->ChannelsRequired()));
}

// SettingsSize has to be asked before SaveSettings, as its answer decides how large a block the
// filter is given.
void DescribeFilter(ImageFilter* filter) {
  Line("filter.ShortDescription()", Text(filter->ShortDescription()));
  Line("filter.AuthorText()", Text(filter->AuthorText()));
  Line("filter.CopyrightText()", Text(filter->CopyrightText()));
  Line("filter.VersionNumber()", Number(filter->VersionNumber()));
  Line("filter.CapabilityFlags()", NumberAndHex(filter->CapabilityFlags()));
  const int size = filter->SettingsSize();
  Line("filter.SettingsSize()", SignedNumber(size));
  // A block of the size the filter asks for (within reason), zero-filled.
  std::vector<unsigned char> block(size > 0 && size <= 4096 ? static_cast<size_t>(size) : 16, 0);
  // Called ahead of the loop, so that the bytes printed are those the filter left in the block.
  const int saved = filter->SaveSettings(block.data());
  std::string bytes;
  for (unsigned char byte : block) {
    // Room for exactly a space, two hex digits and the closing null. The first byte goes without
    // the space, so 0 and 255 print as "00 FF".
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", bytes.empty() ? "" : " ", byte);
    bytes += hex;
  }
  Line("filter.SaveSettings(block)", SignedNumber(saved) + ", block " + bytes);
  Line("filter.SaveSettings(null)", SignedNumber(filter->SaveSettings(nullptr)));
  Line("filter.ChannelsRequired()", Number(filter->ChannelsRequired()));
  Line("filter.IsInteractive()", SignedNumber(filter->IsInteractive()));
}

// Every answer of the module at `path`, printed as it comes.
int DescribeModule(const std::string& path) {
  // Declared outside the loop, so the session outlives each object made in it.
  ModuleSession session;
  std::string error;
  // A module that fails to open gives only the message on stderr and status 1, with nothing on
  // stdout.
  if (!session.Open(path, &error)) return Fail(error);
  LoadedModule* module = session.Module();
  Line("load " + path, "ok, process attach answered 1");
  const int classes = module->libNumberClasses();
  Line("LibNumberClasses()", SignedNumber(classes));
  Line("LibVersion()", Number(module->libVersion()));
  Line("LibDescription()", Text(module->libDescription()));
  // The host asks for each class the module says it has.
  constexpr int kMostClasses = 16;
  // A count of 0 or less skips the loop, and a count of 20 describes classes 0 to 15. The line
  // above still prints the count as the module gave it.
  for (int index = 0; index < classes && index < kMostClasses; ++index) {
    const std::string name = "LibClassDesc(" + std::to_string(index) + ")";
    ClassDescriptor* descriptor = module->libClassDesc(index);
    Line(name, descriptor == nullptr ? "null" : "a descriptor");
    // A null descriptor, like a null object below, is an answer and not a failure: the next class
    // is still asked for and the status stays 0.
    if (descriptor == nullptr) continue;
    DescribeDescriptor(descriptor, "descriptor");
    void* object = descriptor->CreateInstance(0);
    Line("descriptor.CreateInstance(0)", Pointer(object));
    if (object == nullptr) continue;
    // CreateInstance gives an untyped pointer, and the casts below check nothing at run time. This
    // category is all that decides which interface the object is called through.
    const DWORD category = descriptor->SuperClassId();
    // Each object ends before its module unloads, whatever happens between.
    if (category == kSuperClassBitmapIO) {
      PluginObject<BitmapIO> reader;
      reader.Reset(static_cast<BitmapIO*>(object));
      DescribeReader(reader.Get());
      // Ends the object before the line is printed, so "done" is not claimed early. The filter
      // branch keeps the same order.
      reader.Reset(nullptr);
      Line("delete reader", "done");
    } else if (category == kSuperClassImageFilter) {
      PluginObject<ImageFilter> filter;
      filter.Reset(static_cast<ImageFilter*>(object));
      DescribeFilter(filter.Get());
      filter.Reset(nullptr);
      Line("delete filter", "done");
    } else {
      // An object of a category this host does not know cannot be ended safely.
      Line("object", "of an unknown category, not described and not deleted");
    }
  }
  // By now the readers and filters made in the loop have ended, as their holders are local to its
  // branches.
  session.Close();
  Line("process detach, unload", "done");
  return 0;
}

int RunDescribe(const Options& options) {
  const std::string& path = options.positional[0];
  try {
    return DescribeModule(path);
  } catch (const std::bad_alloc&) {
    // Running out of memory partway leaves the lines already printed on stdout. The failure goes
    // to stderr, and FailLine's default status of 1 is returned.
    return FailLine(OutOfMemory(path, "describing the module").message);
  }
}

}  // namespace

// The extern declaration in commands.h gives this constant external linkage, which a constexpr
// object would not have by itself. The table in commands.cpp needs that to take its address.
constexpr Command kDescribeCommand{
    CommandId::kDescribe, "describe", RunDescribe, Operands::kModule, ModuleOption::kNotTaken,
    "  plughost describe MODULE\n"
    "      load a plug-in module as the host does and print every answer of its\n"
    "      exports, its class descriptor and its object, in the host's order\n"};
