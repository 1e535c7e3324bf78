// The reader module file as the host sees it, reached only through the
// loader: its exports, its class descriptor, the reader's operations, the
// one text buffer, the library entry, the About box, and the image
// information query answering through the host's error reporter.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/bmm.h"
#include "host/module_loader.h"
#include "host/standin.h"
#include "platform/headless.h"
#include "psd_writer.h"

namespace {

// The result is a copy, which matters because the module's text answers share one buffer and the
// next call overwrites it. Null becomes a readable word, as a std::string must not be built from a
// null pointer.
std::string Text(const char* text) { return text ? text : "(null)"; }

// CreateInstance gives an untyped pointer, which is taken for a BitmapIO. The caller deletes the
// reader; a null descriptor gives a null reader, which the tests assert against.
BitmapIO* NewReader(ClassDescriptor* descriptor) {
  return descriptor ? static_cast<BitmapIO*>(descriptor->CreateInstance(0)) : nullptr;
}

// Every text answer of the module and of a reader; null ones as "(null)".
std::vector<std::string> AllTexts(LoadedModule* module, BitmapIO* reader) {
  ClassDescriptor* descriptor = module->libClassDesc(0);
  // A braced list is evaluated from left to right and each Text call copies its answer, so no
  // entry is overwritten by the call after it.
  return {Text(module->libDescription()), Text(descriptor->ClassName()),
          Text(descriptor->Category()),   Text(reader->LongDescription()),
          Text(reader->ShortDescription()), Text(reader->AuthorText()),
          Text(reader->CopyrightText())};
}

// Answers that do not depend on the module's handle.
void ExpectFixedAnswers(LoadedModule* module, BitmapIO* reader) {
  ClassDescriptor* descriptor = module->libClassDesc(0);
  EXPECT_EQ(module->libNumberClasses(), 1);
  EXPECT_EQ(module->libVersion(), 200u);
  EXPECT_EQ(descriptor->SuperClassId(), 2864u);
  // The identity starts out as 7, 7, so the 0 expected in partB can only come from the descriptor
  // having written it.
  ClassId id = {7, 7};
  EXPECT_EQ(descriptor->ClassIdentity(&id), &id);
  EXPECT_EQ(id.partA, 0x03671933u);
  EXPECT_EQ(id.partB, 0u);
  EXPECT_EQ(Text(reader->ExtensionText(0)), "psd");
  EXPECT_EQ(reader->VersionNumber(), 100u);
}

// The module file mapped outside the loader, so that its exports can be
// called before the first attach and after the last detach.
struct PinnedModule {
  // dlopen counts references per file. While this one is held, the loader's unload runs the detach
  // but leaves the code mapped, so function pointers and readers obtained earlier can still be
  // called.
  PinnedModule() : handle(dlopen(PSD_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~PinnedModule() {
    // A failed dlopen leaves the handle null, and dlclose must not be given that.
    if (handle) dlclose(handle);
  }
  void* handle;
};

// The test walks the handle through its states in order: never attached, attached, attached twice,
// detached, attached again, unloaded. Texts exist only while attached; numbers and the descriptor
// answer throughout.
TEST(ReaderModuleEntry, TextsNeedTheAttachedHandle) {
  PinnedModule pin;
  ASSERT_NE(pin.handle, nullptr) << dlerror();
  auto description = reinterpret_cast<LibDescriptionFn>(dlsym(pin.handle, "LibDescription"));
  auto classDesc = reinterpret_cast<LibClassDescFn>(dlsym(pin.handle, "LibClassDesc"));
  ASSERT_TRUE(description && classDesc);
  // Static initialisation alone gives a working descriptor; texts wait for the attach.
  EXPECT_EQ(description(), nullptr);
  ASSERT_NE(classDesc(0), nullptr);
  EXPECT_EQ(classDesc(0)->ClassName(), nullptr);
  EXPECT_EQ(classDesc(0)->Category(), nullptr);
  EXPECT_EQ(classDesc(0)->SuperClassId(), 2864u);

  char error[512];
  LoadedModule* module = LoadPluginModule(PSD_MODULE_PATH, error, sizeof error);
  ASSERT_NE(module, nullptr) << error;
  // The same address through both routes shows that the loader and the pin share one mapping, on
  // which the checks after the unload depend.
  EXPECT_EQ(module->libClassDesc(0), classDesc(0));
  BitmapIO* reader = NewReader(module->libClassDesc(0));
  ASSERT_NE(reader, nullptr);
  // These copies are the reference for the later steps: a refused second attach and a fresh attach
  // must both give exactly these texts.
  const std::vector<std::string> attached = AllTexts(module, reader);
  for (const std::string& text : attached) EXPECT_NE(text, "(null)");

  // A second process attach is refused and the handle stays; thread
  // attach and detach change nothing.
  EXPECT_FALSE(CallLibraryEntry(module, DLL_PROCESS_ATTACH));
  EXPECT_TRUE(CallLibraryEntry(module, DLL_THREAD_ATTACH));
  EXPECT_TRUE(CallLibraryEntry(module, DLL_THREAD_DETACH));
  EXPECT_EQ(AllTexts(module, reader), attached);

  // Process detach: every text is null, every number as before.
  EXPECT_TRUE(CallLibraryEntry(module, DLL_PROCESS_DETACH));
  // The reader was made while the module was attached, yet its texts vanish too, so it looks them
  // up at each call and keeps none of its own.
  for (const std::string& text : AllTexts(module, reader)) EXPECT_EQ(text, "(null)");
  ExpectFixedAnswers(module, reader);
  // Attached again, the texts come back.
  EXPECT_TRUE(CallLibraryEntry(module, DLL_PROCESS_ATTACH));
  EXPECT_EQ(AllTexts(module, reader), attached);

  // Unloading detaches; the reader made earlier has no texts either.
  UnloadPluginModule(module);
  EXPECT_EQ(description(), nullptr);
  EXPECT_EQ(reader->LongDescription(), nullptr);
  EXPECT_EQ(reader->AuthorText(), nullptr);
  EXPECT_EQ(reader->CapabilityFlags(), 5);
  // The reader's destructor is module code, so it has to run while the pin still holds the
  // mapping. The pin was declared first and is destroyed last.
  delete reader;
}

// The module is loaded once for all tests of the suite and stays attached between them. What one
// test leaves in the shared text buffer is still there for the next, so tests must not rely on its
// content.
class ReaderModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[512];
    module = LoadPluginModule(PSD_MODULE_PATH, error, sizeof error);
    // A failed load is reported here, and the assertion in SetUp then stops each test before it
    // can use the null module.
    if (!module) ADD_FAILURE() << error;
  }
  static void TearDownTestSuite() {
    UnloadPluginModule(module);
    module = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(module, nullptr);
    descriptor = module->libClassDesc(0);
    ASSERT_NE(descriptor, nullptr);
  }
  static LoadedModule* module;
  ClassDescriptor* descriptor = nullptr;
};
LoadedModule* ReaderModule::module = nullptr;

TEST_F(ReaderModule, ExportsAndDescriptor) {
  // The function looked up by its exported name must be the one the loader stored.
  EXPECT_EQ(PlatformModuleSymbol(module->handle, "LibDescription"),
            reinterpret_cast<void*>(module->libDescription));
  EXPECT_EQ(Text(module->libDescription()), "PSD I/O");
  EXPECT_EQ(module->libClassDesc(0), descriptor);  // one module-wide object
  // Index 0 is the module's one class, and the indexes on either side of it give null.
  EXPECT_EQ(module->libClassDesc(1), nullptr);
  EXPECT_EQ(module->libClassDesc(-1), nullptr);

  EXPECT_EQ(Text(descriptor->ClassName()), "PSD");
  EXPECT_EQ(Text(descriptor->Category()), "PSD I/O");
  // The operations the reader leaves to the host's defaults.
  EXPECT_EQ(descriptor->Operation1(), 1);
  EXPECT_EQ(descriptor->Operation3(5), 0);
  EXPECT_EQ(descriptor->Operation4(5), 0);
  EXPECT_EQ(descriptor->Operation9(5), 1);
  EXPECT_EQ(descriptor->Operation10(), 0);
  // Operations 11 and 12 are only called, with no answer to compare; it is enough that they
  // return.
  descriptor->Operation11(5);
  descriptor->Operation12(5);
  EXPECT_EQ(descriptor->Operation13(), 0);
  EXPECT_EQ(descriptor->Operation14(5), 0);
  EXPECT_EQ(descriptor->Operation15(5), 0);
  BitmapIO* reader = NewReader(descriptor);
  ASSERT_NE(reader, nullptr);
  ExpectFixedAnswers(module, reader);
  delete reader;
}

TEST_F(ReaderModule, ReaderOperationsInTheHostsOrder) {
  BitmapIO* reader = NewReader(descriptor);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->ExtensionCount(), 1);
  // This pointer can be kept across the text calls below because the extension does not live in
  // the shared buffer.
  const char* extension = reader->ExtensionText(0);
  // The index is not looked at: out-of-range values give the very same pointer and not null.
  for (int index : {1, -1, 12345}) EXPECT_EQ(reader->ExtensionText(index), extension);
  EXPECT_EQ(Text(extension), "psd");
  EXPECT_EQ(Text(reader->LongDescription()), "PSD I/O");
  EXPECT_EQ(Text(reader->ShortDescription()), "PSD");
  // Both texts are copied at once, because the second call writes over the first. Their wording is
  // not fixed here, only that they exist and differ.
  const std::string author = Text(reader->AuthorText());
  const std::string copyright = Text(reader->CopyrightText());
  EXPECT_NE(author, "(null)");
  EXPECT_FALSE(author.empty());
  EXPECT_NE(copyright, "(null)");
  EXPECT_NE(copyright, author);
  EXPECT_EQ(reader->VersionNumber(), 100u);
  EXPECT_EQ(reader->CapabilityFlags(), 5);
  EXPECT_EQ(reader->Operation12(1, 2), 1);
  EXPECT_EQ(reader->Operation13(), 1);
  EXPECT_EQ(reader->Operation14(3), 1);
  EXPECT_EQ(reader->Operation15(4), 1);
  EXPECT_EQ(reader->WriteOutput(0), 0);
  EXPECT_EQ(reader->CloseOutput(0), 1);
  // The base's own operations answer as the base does.
  BitmapInfo info;
  char name[64] = "";
  EXPECT_EQ(reader->ShowImage(nullptr, &info), 0);
  EXPECT_EQ(reader->ValidatePiData(&info), 0);
  EXPECT_EQ(reader->ChannelsRequired(), 0u);
  EXPECT_EQ(reader->GetImageInfoDlg(nullptr, &info, "x"), 0);
  EXPECT_EQ(reader->GetImageName(&info, name), 0);
  EXPECT_EQ(reader->GetPaviFile(), nullptr);
  reader->EvalMatch(name);
  delete reader;  // the virtual destructor, through the host's base
}

TEST_F(ReaderModule, TextAnswersShareOneBuffer) {
  BitmapIO* first = NewReader(descriptor);
  BitmapIO* second = NewReader(descriptor);
  ASSERT_TRUE(first && second);
  // The pointer is kept on purpose, not copied, to watch the buffer change underneath it.
  const char* longName = first->LongDescription();
  ASSERT_NE(longName, nullptr);
  EXPECT_STREQ(longName, "PSD I/O");
  // The buffer belongs to the module, not to a reader: a call on the second reader returns the
  // first one's address and replaces "PSD I/O" with "PSD". Whoever needs two texts at a time has
  // to copy the first.
  EXPECT_EQ(second->ShortDescription(), longName);
  EXPECT_STREQ(longName, "PSD");  // the earlier answer now reads the later text
  EXPECT_EQ(module->libDescription(), longName);
  EXPECT_EQ(descriptor->ClassName(), longName);
  EXPECT_EQ(first->AuthorText(), longName);
  EXPECT_EQ(second->CopyrightText(), longName);
  EXPECT_NE(first->ExtensionText(0), longName);  // a constant of its own
  delete first;
  delete second;
}

// ---- About box -----------------------------------------------------------

struct AboutRun {
  // Carries data both ways between a test and the dialog driver. The test sets the action that
  // should end the box; the driver fills in the lines and the flag, which stays false if the
  // driver never ran.
  void (*user)(HWND dialog);
  std::vector<std::string> lines;  // of the static text
  bool layoutChecked = false;
};

std::vector<std::string> Lines(const std::string& text) {
  // Starting with one empty line makes the number of lines one more than the number of breaks:
  // "a\nb" gives two lines, and an empty text gives one.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

// Runs as the modal driver while ShowAboutBox is under way. It uses EXPECT and not ASSERT, because
// an early return would skip the action at the end that closes the box.
void LookAndAct(HWND dialog, void* context) {
  AboutRun* run = static_cast<AboutRun*>(context);
  EXPECT_EQ(HeadlessDialogTemplateId(dialog), 101u);
  EXPECT_STREQ(HeadlessWindowText(dialog), "About PSD File I/O");
  EXPECT_EQ(HeadlessWindowStyle(dialog),
            static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  HeadlessRect rect;
  EXPECT_TRUE(HeadlessWindowRect(dialog, &rect));
  EXPECT_EQ(rect.x, 0);
  EXPECT_EQ(rect.y, 0);
  EXPECT_EQ(rect.cx, 179);
  EXPECT_EQ(rect.cy, 74);

  struct Control {
    const char* className;
    const char* text;  // null: checked line by line below
    int id;
    DWORD style;
    short x, y, cx, cy;
  };
  const DWORD child = WS_CHILD | WS_VISIBLE;
  // The order is that in which the dialog lists its controls, as the loop compares them by index.
  const Control controls[] = {
      {"Button", "OK", 1, child | BS_DEFPUSHBUTTON | WS_TABSTOP, 122, 54, 50, 14},
      {"Static", nullptr, -1, child | SS_RIGHT | WS_GROUP, 85, 10, 83, 35},
      {"Button", "", -1, child | BS_GROUPBOX, 65, 2, 107, 47},
  };
  EXPECT_EQ(HeadlessControlCount(dialog), 3);
  // The second bound matters when the box has fewer than three controls: the count check above has
  // failed without stopping, and a missing control must not be asked for.
  for (int i = 0; i < 3 && i < HeadlessControlCount(dialog); ++i) {
    const Control& want = controls[i];
    HWND control = HeadlessControlAt(dialog, i);
    SCOPED_TRACE(i);
    EXPECT_STREQ(HeadlessWindowClass(control), want.className);
    // The static text contains the author line, whose wording is not fixed here, so it is split
    // and handed back for the test to compare.
    if (want.text) EXPECT_STREQ(HeadlessWindowText(control), want.text);
    else run->lines = Lines(HeadlessWindowText(control));
    EXPECT_EQ(GetDlgCtrlID(control), want.id);
    EXPECT_EQ(HeadlessWindowStyle(control), want.style);
    EXPECT_TRUE(HeadlessWindowRect(control, &rect));
    EXPECT_EQ(rect.x, want.x);
    EXPECT_EQ(rect.y, want.y);
    EXPECT_EQ(rect.cx, want.cx);
    EXPECT_EQ(rect.cy, want.cy);
  }
  run->layoutChecked = true;
  // Any other command leaves the box open.
  HeadlessPressButton(dialog, -1);
  EXPECT_FALSE(HeadlessDialogEnded(dialog));
  // The action must be what ends the box, which is why it was checked to be still open just
  // before.
  run->user(dialog);
  EXPECT_TRUE(HeadlessDialogEnded(dialog));
}

TEST_F(ReaderModule, AboutBoxEndsWithOneOnOkAndZeroOtherwise) {
  struct Case {
    const char* what;
    void (*user)(HWND);
    INT_PTR result;
  };
  // The lambdas capture nothing, so they convert to the plain function pointers that the driver
  // calls. Only the OK button gives 1.
  const Case cases[] = {
      {"OK", [](HWND d) { HeadlessPressButton(d, IDOK); }, 1},
      {"Escape", [](HWND d) { HeadlessPressEscape(d); }, 0},
      {"close box", [](HWND d) { HeadlessCloseBox(d); }, 0},
  };
  HWND host = CreateHostWindow(nullptr);
  ASSERT_NE(host, nullptr);
  BitmapIO* reader = NewReader(descriptor);
  ASSERT_NE(reader, nullptr);
  const std::string author = Text(reader->AuthorText());
  // Counted with the host window already open. The same number after each case means that the
  // dialog and its controls are gone and the host window is still there.
  const int windows = HeadlessLiveWindows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the call counts, so that the single centring expected below belongs to this case
    // alone.
    StandInResetCoreCalls();
    AboutRun run{c.user, {}, false};
    SetModalDriver(LookAndAct, &run);
    reader->ShowAboutBox(host);
    // The driver holds a pointer to run, which ends with this pass of the loop, so it is taken out
    // before the pointer goes stale.
    SetModalDriver(nullptr, nullptr);
    EXPECT_TRUE(run.layoutChecked);
    EXPECT_EQ(HeadlessLastModalResult(), c.result);
    EXPECT_EQ(HeadlessLiveWindows(), windows);
    // Centred over the window it was shown over.
    EXPECT_EQ(StandInCoreCalls()->centerWindowCalls, 1);
    EXPECT_EQ(StandInCoreCalls()->lastCenteredOver, host);
    // An assertion, since the lines are indexed next and a shorter text would be read past its
    // end.
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0], "PSD File I/O Module");
    EXPECT_EQ(run.lines[1], "Version 1.0");
    EXPECT_EQ(run.lines[2], author);
    EXPECT_FALSE(run.lines[3].empty());
  }
  // The template names its font; the string table holds the module's texts.
  const ModuleResourceTable* table = static_cast<const ModuleResourceTable*>(
      PlatformModuleSymbol(module->handle, PLATFORM_RESOURCE_SYMBOL));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->dialogCount, 1);
  EXPECT_STREQ(table->dialogs[0].fontName, "MS Sans Serif");
  EXPECT_EQ(table->dialogs[0].fontSize, 8);
  ASSERT_EQ(table->stringCount, 5);
  // Ids run from 1 while the array starts at 0, so strings[1] is the text with id 2, the author.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(table->strings[i].id, static_cast<UINT>(i + 1));
  EXPECT_STREQ(table->strings[1].text, author.c_str());
  EXPECT_STREQ(table->strings[2].text, "PSD");
  EXPECT_STREQ(table->strings[3].text, "PSD I/O");
  EXPECT_STREQ(table->strings[4].text, "Unsupported PSD Image File");
  delete reader;
  DestroyWindow(host);
}

// ---- Image information through the module ---------------------------------

int OpenDescriptors() {
  // Counts the directory entries of the process's descriptor folder. The total includes the two
  // dot entries and the descriptor that opendir itself holds, so three open files give 6. Only the
  // difference between two calls means anything; -1 says the folder could not be opened.
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int count = 0;
  while (readdir(folder)) ++count;
  closedir(folder);
  return count;
}

TEST_F(ReaderModule, ImageInfoReportsThroughTheHostAndClosesTheFile) {
  psdw::Header header;
  header.rows = 40;
  // The width answered below is 16 bits wide: 70000 - 65536 = 4464.
  header.columns = 70000;
  header.mode = 1;
  header.channels = 1;
  // The file is nothing but the header, which is all that the image information needs.
  psdw::TempFile good(psdw::EncodeHeader(header));
  psdw::Bytes bytes = psdw::EncodeHeader(header);
  // One byte less than a full header, 25 of 26, so the file opens but the header cannot be read
  // whole.
  bytes.pop_back();
  psdw::TempFile short25(bytes);

  BitmapIO* reader = NewReader(descriptor);
  ASSERT_NE(reader, nullptr);
  // Taken after both temporary files and the reader exist, so that only what ReadImageInfo opens
  // can change the count.
  const int before = OpenDescriptors();
  ASSERT_GT(before, 0);

  BitmapInfo info;
  info.SetPath(good.CPath());
  StandInResetBitmapState();
  EXPECT_EQ(reader->ReadImageInfo(&info), 0);
  EXPECT_EQ(StandInLastError()->calls, 0);
  EXPECT_EQ(info.width, 4464);
  EXPECT_EQ(info.height, 40);
  EXPECT_EQ(info.type, 3);
  EXPECT_EQ(info.pixelAspect, 1.0f);

  info.SetPath("/nonexistent-folder/none.psd");
  // A file that cannot be opened goes to the host's reporter with a null text, and the reporter's
  // own result is passed on as the answer.
  EXPECT_EQ(reader->ReadImageInfo(&info), kStandInTextResult);
  EXPECT_EQ(StandInLastError()->form, kStandInErrorNullText);
  EXPECT_EQ(StandInLastError()->info, &info);

  info.SetPath(short25.CPath());
  // A short header is reported by code instead. The answer is again the reporter's, here with the
  // code added in, which shows that the reader does not replace it.
  EXPECT_EQ(reader->ReadImageInfo(&info), kStandInCodeResult + kIOErrorHeader);
  EXPECT_EQ(StandInLastError()->form, kStandInErrorCode);
  EXPECT_EQ(StandInLastError()->code, kIOErrorHeader);
  // One report for each of the two failures; the successful query before them made none.
  EXPECT_EQ(StandInLastError()->calls, 2);

  // One comparison covers the good file, the missing one and the short one, so the short-header
  // path has to close its file too.
  EXPECT_EQ(OpenDescriptors(), before);
  delete reader;
}

}  // namespace
