// The slots of every class the host calls, counted from 0 and written from
// the operation tables of the plug-in interface: operation k of a class (the
// host counts its operations from 1, in declaration order) is slot k-1,
// except that the Microsoft layout groups overloaded virtual operations and
// lists them in the reverse order of their declaration (the filter's two
// Lerp). The unnamed operations are labelled with our names for them,
// Operation1 to Operation15, which carry the host's numbers.
#include "slot_table.h"

namespace abi {
namespace {

constexpr uint32_t kIgnored = 0;  // the word passed where the operation does not look
// The stand-in's error reporter answers 0x1000 + code for a numeric report
// and 0x2000 for the text form (with or without a text).
constexpr uint32_t kCodeReport = 0x1000;
constexpr uint32_t kTextReport = 0x2000;
// The code reported when a reader is opened for output without a bitmap.
constexpr uint32_t kCodeAlreadyOpen = 12;

template <int N>
SlotTable Table(Role role, const char* home, const char* base, const SlotEntry (&entries)[N]) {
  return {role, home, base, entries, N};
}

}  // namespace

SlotTable DescriptorSlots(const DescriptorFacts& facts) {
  constexpr Role d = Role::Descriptor;
  // Rebuilt for each module; the previous module's table is done with by then.
  static SlotEntry entries[15];
  const SlotEntry table[15] = {
      Call(d, 0, "Operation1").Returns(1),
      SlotEntry{1, "CreateInstance", Kind::Create, facts.makes}.With(Word(0)),
      Call(d, 2, "Operation3").With(Word(kIgnored)).Returns(0),
      Call(d, 3, "Operation4").With(Word(kIgnored)).Returns(0),
      Call(d, 4, "ClassName").ReturnsText(facts.className),
      Call(d, 5, "SuperClassId").Returns(facts.superClassId),
      Call(d, 6, "ClassIdentity")
          .With(Buffer(ArgKind::ClassIdOut))
          .ReturnsFirstArg()
          .Then(After::ClassIdIs, facts.classIdFirst),
      Call(d, 7, "Category").ReturnsText(facts.category),
      Call(d, 8, "Operation9").With(Word(kIgnored)).Returns(1),
      Call(d, 9, "Operation10").Returns(0),
      Call(d, 10, "Operation11").With(Word(kIgnored)),
      Call(d, 11, "Operation12").With(Word(kIgnored)),
      Call(d, 12, "Operation13").Returns(0),
      Call(d, 13, "Operation14").With(Word(kIgnored)).Returns(0),
      Call(d, 14, "Operation15").With(Word(kIgnored)).Returns(0),
  };
  for (int i = 0; i < 15; ++i) entries[i] = table[i];
  return Table(d, facts.module, nullptr, entries);
}

SlotTable ReaderSlots() {
  constexpr Role r = Role::Reader;
  static const SlotEntry entries[] = {
      Call(r, 1, "ExtensionCount").Returns(1),
      Call(r, 2, "ExtensionText(0)").With(Word(0)).ReturnsText("psd"),
      Call(r, 2, "ExtensionText(1)").With(Word(1)).ReturnsText("psd"),
      Call(r, 2, "ExtensionText(-1)").With(Word(0xFFFFFFFF)).ReturnsText("psd"),
      Call(r, 3, "LongDescription").ReturnsText("PSD I/O"),
      Call(r, 4, "ShortDescription").ReturnsText("PSD"),
      Call(r, 5, "AuthorText").ReturnsSomeText(),
      Call(r, 6, "CopyrightText").ReturnsSomeText(),
      Call(r, 7, "VersionNumber").Returns(100),
      Call(r, 8, "CapabilityFlags").Returns(5),
      Own(r, 9, "ShowAboutBox"),
      Base(r, 10, "ShowImage", "?ShowImage@BitmapIO@@UAEHPAUHWND__@@PAVBitmapInfo@@@Z"),
      Call(r, 11, "Operation12").With(Word(kIgnored), Word(kIgnored)).Returns(1),
      Call(r, 12, "Operation13").Returns(1),
      Call(r, 13, "Operation14").With(Word(kIgnored)).Returns(1),
      Call(r, 14, "Operation15").With(Word(kIgnored)).Returns(1),
      Base(r, 15, "ValidatePiData", "?ValidatePiData@BitmapIO@@UAEHPAVBitmapInfo@@@Z"),
      Base(r, 16, "ChannelsRequired", "?ChannelsRequired@BitmapIO@@UAEKXZ"),
      Base(r, 17, "GetImageInfoDlg",
           "?GetImageInfoDlg@BitmapIO@@UAEGPAUHWND__@@PAVBitmapInfo@@PBD@Z"),
      Call(r, 18, "ReadImageInfo(missing file)")
          .With(Buffer(ArgKind::MissingInfo))
          .Returns16(kTextReport),
      // The storage checks reserve their images from the info this fills.
      Call(r, 18, "ReadImageInfo(document)").With(Buffer(ArgKind::DocumentInfo)).Returns16(0),
      Base(r, 19, "GetImageName", "?GetImageName@BitmapIO@@UAEGPAVBitmapInfo@@PAD@Z"),
      Call(r, 20, "LoadDocument(missing file)")
          .With(Buffer(ArgKind::MissingInfo), Word(kIgnored), Buffer(ArgKind::StatusOut))
          .ReturnsNull()
          .Then(After::StatusIs, kTextReport),
      Call(r, 21, "OpenForOutput(no bitmap)")
          .With(Buffer(ArgKind::MissingInfo), Word(0))
          .Returns16(kCodeReport + kCodeAlreadyOpen),
      Call(r, 22, "WriteOutput").With(Word(7)).Returns16(0),
      Call(r, 23, "CloseOutput").With(Word(0)).Returns(1),
      Base(r, 24, "GetPaviFile", "?GetPaviFile@BitmapIO@@UAEPAUIAVIFile@@XZ"),
      Base(r, 25, "EvalMatch", "?EvalMatch@BitmapIO@@UAEXPAD@Z"),
      Destroy(r),
  };
  return Table(r, "PSD.bmi", "bmm.dll", entries);
}

SlotTable FilterSlots() {
  constexpr Role f = Role::Filter;
  static const SlotEntry entries[] = {
      Call(f, 1, "ShortDescription").ReturnsText("Contrast"),
      Call(f, 2, "AuthorText").ReturnsSomeText(),
      Call(f, 3, "CopyrightText").ReturnsSomeText(),
      Call(f, 4, "VersionNumber").Returns(100),
      Call(f, 5, "CapabilityFlags").Returns(6),
      Own(f, 6, "ShowAboutBox"),
      Own(f, 7, "ShowSetupDialog"),
      Base(f, 8, "SetSource", "?SetSource@ImageFilter@@UAEXPAVBitmap@@@Z"),
      Base(f, 9, "SetForeground", "?SetForeground@ImageFilter@@UAEXPAVBitmap@@@Z"),
      Base(f, 10, "SetMask", "?SetMask@ImageFilter@@UAEXPAVBitmap@@@Z"),
      Base(f, 11, "SetFilterInfo", "?SetFilterInfo@ImageFilter@@UAEXPAVImageFilterInfo@@@Z"),
      Own(f, 12, "ApplyFilter"),
      // The accessor of the host's Interface has no name of the host's here.
      BaseOnly(f, 13, "accessor of the host's Interface"),
      // Declared float-first; the Microsoft layout reverses the pair.
      Base(f, 14, "Lerp(int, int, int)", "?Lerp@ImageFilter@@UAEHHHH@Z"),
      Base(f, 15, "Lerp(int, int, float)", "?Lerp@ImageFilter@@UAEHHHM@Z"),
      Call(f, 16, "SettingsSize").Returns(16),
      Call(f, 18, "SaveSettings(new filter)")
          .With(Buffer(ArgKind::BlockOut))
          .Returns(1)
          .Then(After::FreshSettings),
      Call(f, 18, "SaveSettings(null)").With(Word(0)).Returns(0),
      Call(f, 17, "LoadSettings(version 101)").With(Buffer(ArgKind::RefusedBlock)).Returns(0),
      Call(f, 17, "LoadSettings(version 100)").With(Buffer(ArgKind::TakenBlock)).Returns(1),
      Call(f, 18, "SaveSettings(after load)")
          .With(Buffer(ArgKind::BlockOut))
          .Returns(1)
          .Then(After::TakenSettings),
      Base(f, 19, "CreatePreview",
           "?CreatePreview@ImageFilter@@UAEHPAUHWND__@@PAPAVBitmap@@HHHM1K@Z"),
      Base(f, 20, "ChannelsRequired", "?ChannelsRequired@ImageFilter@@UAEKXZ"),
      Base(f, 21, "DlgHandle", "?DlgHandle@ImageFilter@@UAEPAUHWND__@@XZ"),
      Base(f, 22, "MakeDlgInteractive", "?MakeDlgInteractive@ImageFilter@@UAEXPAUHWND__@@@Z"),
      Base(f, 23, "IsInteractive", "?IsInteractive@ImageFilter@@UAEHXZ"),
      Base(f, 24, "CreateNode", "?CreateNode@ImageFilter@@UAEPAVITrackViewNode@@XZ"),
      Base(f, 25, "Node", "?Node@ImageFilter@@UAEPAVITrackViewNode@@XZ"),
      Base(f, 26, "FilterUpdate", "?FilterUpdate@ImageFilter@@UAEXXZ"),
      Destroy(f),
  };
  return Table(f, "Contrast.flt", "flt.dll", entries);
}

SlotTable StorageSlots() {
  constexpr Role i = Role::IndexedStorage;
  constexpr Role c = Role::RgbStorage;
  // Row 1 of a 3 x 2 image: reserving takes the size from the info, and a
  // row below it is refused.
  static const SlotEntry entries[] = {
      Call(i, 6, "ReserveImage")
          .With(Buffer(ArgKind::DocumentInfo), Buffer(ArgKind::Manager), Word(1))
          .ReturnsNonZero(),
      Call(i, 5, "SetPaletteColors").With(Word(0), Word(2), Buffer(ArgKind::Palette)).Returns(1),
      Call(i, 4, "WriteRowIndexes")
          .With(Word(0), Word(1), Word(3), Buffer(ArgKind::Indexes))
          .Returns(1),
      Call(i, 1, "ReadPixels")
          .With(Word(0), Word(1), Word(3), Buffer(ArgKind::PixelsOut))
          .Returns(1)
          .Then(After::PixelsShowPalette),
      Call(i, 2, "ReadRowPixels")
          .With(Word(0), Word(1), Word(3), Buffer(ArgKind::PixelsOut))
          .Returns(1)
          .Then(After::PixelsShowPalette),
      Call(i, 1, "ReadPixels(row 2 of 2)")
          .With(Word(0), Word(2), Word(1), Buffer(ArgKind::PixelsOut))
          .Returns(0),
      Call(c, 6, "ReserveImage")
          .With(Buffer(ArgKind::DocumentInfo), Buffer(ArgKind::Manager), Word(1))
          .ReturnsNonZero(),
      Call(c, 3, "WriteRowPixels")
          .With(Word(0), Word(0), Word(3), Buffer(ArgKind::PixelsIn))
          .Returns(1),
      Call(c, 1, "ReadPixels")
          .With(Word(0), Word(0), Word(3), Buffer(ArgKind::PixelsOut))
          .Returns(1)
          .Then(After::PixelsShowWritten),
      Destroy(i),
      Destroy(c),
  };
  return Table(i, "bmm.dll", nullptr, entries);
}

SlotTable SpinnerSlots() {
  constexpr Role s = Role::Spinner;
  static const SlotEntry entries[] = {
      Call(s, 3, "SetFloatLimits")
          .With(Real(-0.5f), Real(0.75f), Word(0))
          .Then(After::SpinnerLimits),
      Call(s, 2, "SetFloatValue").With(Real(0.25f), Word(0)),
      Call(s, 0, "GetFloatValue").ReturnsReal(0.25f),
      Call(s, 1, "SetStepScale").With(Real(0.01f)).Then(After::SpinnerStep),
      Call(s, 4, "AttachEdit").With(Buffer(ArgKind::EditWindow), Word(1)).Then(After::SpinnerEdit),
  };
  return Table(s, "core.dll", nullptr, entries);
}

}  // namespace abi
