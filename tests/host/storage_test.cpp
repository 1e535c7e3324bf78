// The stand-in bitmap manager's storages: the four image types with their
// pixel layouts, ReserveImage and its limit, row operations that refuse and
// count any reach outside the image, and Bitmap::PutPixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "host/standin.h"

namespace {

// Frees a storage when its StoragePtr goes out of scope or is reset; the live count checked in
// TearDown depends on it.
struct StorageDeleter {
  void operator()(BitmapStorage* storage) const { delete storage; }
};
typedef std::unique_ptr<BitmapStorage, StorageDeleter> StoragePtr;

// Creates a storage and reserves its image in one step. The result is null when either step fails,
// so callers assert on it before use.
StoragePtr Reserved(unsigned type, uint16_t width, uint16_t height) {
  StoragePtr storage(BMMCreateStorage(StandInManager(), type));
  if (!storage) return storage;
  BitmapInfo info;
  info.width = width;
  info.height = height;
  info.type = static_cast<int32_t>(type);
  // The reset deletes the storage that got no image, so a failed reservation neither leaks nor
  // hands out an unusable storage.
  if (!storage->ReserveImage(&info, StandInManager(), 1)) storage.reset();
  return storage;
}

// Copies the raw pixel bytes, so that a later comparison is against a fixed state. The result is
// empty when there is no view or no pixels.
std::vector<uint8_t> Snapshot(BitmapStorage* storage) {
  StandInStorageView view;
  if (!StandInViewStorage(storage, &view) || !view.pixels) return {};
  // Rows lie one after another without padding, so 40 x 30 at 3 bytes gives 3600. Starting with
  // size_t keeps the product out of int, which a large image would overflow.
  return std::vector<uint8_t>(view.pixels,
                              view.pixels + size_t(view.width) * view.height * view.bytesPerPixel);
}

class Storages : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetBitmapState();
    liveBefore = StandInLiveStorages();
  }
  void TearDown() override {
    // The locals of the test body are destroyed before TearDown runs, so each StoragePtr has
    // already freed its storage here.
    EXPECT_EQ(StandInLiveStorages(), liveBefore);
    StandInResetBitmapState();
  }
  long liveBefore = 0;
};

TEST_F(Storages, EachTypeKeepsItsPixelLayout) {
  // Low bytes such as 0xFF and 0x80 are there to tell truncation from rounding: 0x12FF must be
  // stored as 0x12, not 0x13.
  BMM_Color_64 row[2] = {{0x12FF, 0x3401, 0x5680, 0x1111}, {0xFFFF, 0x0000, 0x8000, 0x2222}};
  struct Case {
    unsigned type;
    int bytesPerPixel;
    std::vector<uint8_t> stored;   // row 1 as the storage keeps it
    BMM_Color_64 readBack[2];
  };
  // Type 3 keeps the high byte of the red component alone and reads it back in all three colours;
  // type 6 keeps the high byte of each colour. A stored 0x12 comes back as 0x1200, with the low
  // byte zero. Neither keeps alpha, which reads as 65535.
  const Case cases[] = {
      {3, 1, {0x12, 0xFF}, {{0x1200, 0x1200, 0x1200, 65535}, {0xFF00, 0xFF00, 0xFF00, 65535}}},
      {6, 3, {0x12, 0x34, 0x56, 0xFF, 0x00, 0x80},
       {{0x1200, 0x3400, 0x5600, 65535}, {0xFF00, 0x0000, 0x8000, 65535}}},
      {8, 8, {}, {row[0], row[1]}},  // 16 bits per channel, alpha kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StoragePtr storage = Reserved(c.type, 2, 2);
    ASSERT_TRUE(storage);
    // Row 1 is written rather than row 0, so that a wrong row offset would show.
    EXPECT_EQ(storage->WriteRowPixels(0, 1, 2, row), 1);
    StandInStorageView view;
    ASSERT_TRUE(StandInViewStorage(storage.get(), &view));
    EXPECT_EQ(view.type, static_cast<int>(c.type));
    EXPECT_EQ(view.bytesPerPixel, c.bytesPerPixel);
    // The image is 2 pixels wide, so row 1 starts after 2 pixels: at byte 2 for type 3, byte 6 for
    // type 6 and byte 16 for type 8.
    const uint8_t* row1 = view.pixels + 2 * c.bytesPerPixel;
    // Type 8 lists no stored bytes; it is checked only by what it reads back.
    if (!c.stored.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(row1, row1 + c.stored.size()), c.stored);
    }
    BMM_Color_64 read[2] = {};
    EXPECT_EQ(storage->ReadPixels(0, 1, 2, read), 1);
    EXPECT_EQ(std::memcmp(read, c.readBack, sizeof read), 0);
    BMM_Color_64 readRow[2] = {};
    storage->ReadRowPixels(0, 1, 2, readRow);
    EXPECT_EQ(std::memcmp(readRow, c.readBack, sizeof readRow), 0);
    unsigned char index = 1;
    EXPECT_EQ(storage->WriteRowIndexes(0, 0, 1, &index), 0);  // indexes only for type 2
    EXPECT_EQ(storage->SetPaletteColors(0, 1, nullptr), 0);
  }
  // An operation refused because the storage has the wrong type is not a reach outside the image,
  // so it leaves the count at zero.
  EXPECT_EQ(StandInOutOfBoundsCount(), 0);
}

TEST_F(Storages, IndexedStorageHoldsIndexesAndAPalette) {
  StoragePtr storage = Reserved(2, 3, 1);
  ASSERT_TRUE(storage);
  PaletteColor colours[2] = {{0x1000, 0x2000, 0x3000}, {0xA000, 0xB000, 0xC000}};
  // Entries 254 and 255 are the last two, so this span ends exactly at the 256 allowed.
  EXPECT_EQ(storage->SetPaletteColors(254, 2, colours), 1);
  unsigned char indexes[3] = {255, 0, 254};
  EXPECT_EQ(storage->WriteRowIndexes(0, 0, 3, indexes), 1);
  StandInStorageView view;
  ASSERT_TRUE(StandInViewStorage(storage.get(), &view));
  EXPECT_EQ(std::vector<uint8_t>(view.pixels, view.pixels + 3), std::vector<uint8_t>({255, 0, 254}));
  EXPECT_EQ(view.paletteCount, 256);
  EXPECT_EQ(view.palette[255].g, 0xB000);
  BMM_Color_64 read[3];
  EXPECT_EQ(storage->ReadPixels(0, 0, 3, read), 1);
  // Index 255 leads to the second colour given, and index 254 further down to the first.
  EXPECT_EQ(read[0].r, 0xA000);
  EXPECT_EQ(read[1].r, 0);  // entry 0 never set
  EXPECT_EQ(read[2].b, 0x3000);
  EXPECT_EQ(read[2].a, 65535);
  BMM_Color_64 pixel = {1, 2, 3, 4};
  EXPECT_EQ(storage->WriteRowPixels(0, 0, 1, &pixel), 0);  // no colours into an index storage
  EXPECT_EQ(view.pixels[0], 255);
  // The palette has 256 entries.
  EXPECT_EQ(storage->SetPaletteColors(250, 7, colours), 0);
  // Both palette spans are refused and counted: 250 + 7 is 257, one past the end, and -1 lies
  // before the start. The colour write refused above for its type adds nothing, so the count is 2.
  // The span of 7 also exceeds the two colours passed, so the refusal must come before any of them
  // is read.
  EXPECT_EQ(storage->SetPaletteColors(-1, 1, colours), 0);
  EXPECT_EQ(StandInOutOfBoundsCount(), 2);
  EXPECT_EQ(view.paletteCount, 256);
}

TEST_F(Storages, OnlyTheModulesTypesAreMade) {
  // Together with the types used in the other tests, this leaves 2, 3, 6 and 8 as the ones that
  // can be made.
  for (unsigned type : {0u, 1u, 4u, 5u, 7u, 9u, 0xFFFFFFFFu}) {
    EXPECT_EQ(BMMCreateStorage(StandInManager(), type), nullptr) << type;
  }
  // The forced failure is used up by one call, so the same request succeeds right after it.
  StandInFailNextCreateStorage();
  EXPECT_EQ(BMMCreateStorage(StandInManager(), 6), nullptr);
  StoragePtr next(BMMCreateStorage(StandInManager(), 6));
  EXPECT_TRUE(next);
  // Only `next` is alive: the refused requests must leave nothing behind.
  EXPECT_EQ(StandInLiveStorages(), liveBefore + 1);
}

TEST_F(Storages, ReserveImageTakesTheDescriptionWithinItsLimit) {
  StoragePtr storage(BMMCreateStorage(StandInManager(), 6));
  ASSERT_TRUE(storage);
  BMM_Color_64 pixel = {};
  // A storage without a reserved image has no valid position at all, so even pixel 0, 0 counts as
  // outside.
  EXPECT_EQ(storage->WriteRowPixels(0, 0, 1, &pixel), 0);  // nothing to write into yet
  EXPECT_EQ(StandInOutOfBoundsCount(), 1);

  BitmapInfo info;
  info.SetPath("picture.psd");
  info.width = 40;
  info.height = 30;
  info.type = 6;
  info.pixelAspect = 1.0f;
  // The limit is in bytes: 40 x 30 pixels of 3 bytes need 3600, and 3599 is one too few.
  StandInSetReserveLimit(40 * 30 * 3 - 1);
  EXPECT_EQ(storage->ReserveImage(&info, StandInManager(), 1), 0);
  StandInStorageView view;
  ASSERT_TRUE(StandInViewStorage(storage.get(), &view));
  EXPECT_EQ(view.reserved, 0);
  // The description is taken over only when the reservation succeeds; a refused one leaves it as
  // it was.
  EXPECT_EQ(storage->info.width, 0);

  StandInSetReserveLimit(40 * 30 * 3);  // exactly the limit is allowed
  EXPECT_NE(storage->ReserveImage(&info, StandInManager(), 1), 0);
  // The view is fetched again because the reservation changed what it describes.
  ASSERT_TRUE(StandInViewStorage(storage.get(), &view));
  EXPECT_EQ(view.reserved, 1);
  EXPECT_EQ(view.width, 40);
  EXPECT_EQ(view.height, 30);
  // Reserved pixels start as zeros.
  EXPECT_EQ(Snapshot(storage.get()), std::vector<uint8_t>(40 * 30 * 3, 0));
  EXPECT_EQ(storage->info.width, 40);
  EXPECT_EQ(storage->info.height, 30);
  EXPECT_EQ(storage->info.type, 6);
  EXPECT_STREQ(storage->info.path, "picture.psd");

  // The default limit refuses the largest image the host can describe
  // (12.9 GB of RGB), without trying to allocate it.
  StandInResetBitmapState();
  info.width = info.height = 65535;
  EXPECT_EQ(storage->ReserveImage(&info, StandInManager(), 1), 0);
  EXPECT_EQ(storage->info.width, 40);  // the earlier image stays
  EXPECT_EQ(storage->ReserveImage(nullptr, StandInManager(), 1), 0);
  info.width = info.height = 2;
  // Fails one reservation only. The identical call after it succeeds, on a storage that already
  // holds an image, so reserving again is allowed.
  StandInFailNextReserve();
  EXPECT_EQ(storage->ReserveImage(&info, StandInManager(), 1), 0);
  EXPECT_NE(storage->ReserveImage(&info, StandInManager(), 1), 0);
}

TEST_F(Storages, RowOperationsOutsideTheImageAreRefusedAndCounted) {
  StoragePtr rgb = Reserved(6, 4, 3);
  // Index writes need a type 2 storage, so the same spans are tried on a second image of equal
  // size.
  StoragePtr indexed = Reserved(2, 4, 3);
  ASSERT_TRUE(rgb && indexed);
  // The background differs from what the refused calls carry: a stray write would turn a stored
  // 0x77 into 0x00, or an index 7 into 9.
  std::vector<BMM_Color_64> fill(4, BMM_Color_64{0x7700, 0x7700, 0x7700, 0});
  std::vector<unsigned char> fillIndexes(4, 7);
  for (int y = 0; y < 3; ++y) {
    rgb->WriteRowPixels(0, y, 4, fill.data());
    indexed->WriteRowIndexes(0, y, 4, fillIndexes.data());
  }
  const std::vector<uint8_t> rgbBefore = Snapshot(rgb.get());
  const std::vector<uint8_t> indexedBefore = Snapshot(indexed.get());

  struct Span {
    const char* what;
    int x, y, count;
  };
  // The image is 4 by 3, so x = 3 with count 2 ends at 5, and y = 3 is the first row below. Spans
  // that lie partly inside must be refused whole, not clipped. INT_MAX + 2 does not fit an int, so
  // a bounds check must not add x and count in that type.
  const Span spans[] = {
      {"left of the image", -1, 0, 2}, {"above", 0, -1, 1},      {"below", 0, 3, 1},
      {"past the right edge", 3, 0, 2}, {"negative count", 0, 0, -1},
      {"end overflows int", INT_MAX, 0, 2}, {"far right", 1000, 1, 1},
  };
  std::vector<BMM_Color_64> buffer(8, BMM_Color_64{1, 2, 3, 4});
  std::vector<unsigned char> indexes(8, 9);
  long counted = 0;
  for (const Span& s : spans) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(rgb->WriteRowPixels(s.x, s.y, s.count, buffer.data()), 0);
    EXPECT_EQ(rgb->ReadPixels(s.x, s.y, s.count, buffer.data()), 0);
    EXPECT_EQ(rgb->ReadRowPixels(s.x, s.y, s.count, buffer.data()), 0);
    EXPECT_EQ(indexed->WriteRowIndexes(s.x, s.y, s.count, indexes.data()), 0);
    // The bitmap only borrows the storage: it goes at the end of each pass while `rgb` is still in
    // use, so it must not delete it.
    Bitmap bitmap(StandInManager(), rgb.get());
    EXPECT_EQ(bitmap.PutPixels(s.x, s.y, s.count, buffer.data()), 0);
    // Five refused calls for each span, each counted once; PutPixels must not count a second time
    // on its way through the storage.
    counted += 5;
    EXPECT_EQ(StandInOutOfBoundsCount(), counted);
  }
  // Nothing was written to the storages, nor read into the buffer.
  EXPECT_EQ(Snapshot(rgb.get()), rgbBefore);
  EXPECT_EQ(Snapshot(indexed.get()), indexedBefore);
  // A read that got through would have put 0x7700 here. This has to be checked before the valid
  // read below, which fills the buffer.
  for (const BMM_Color_64& p : buffer) EXPECT_EQ(p.r, 1);

  // A whole row, and an empty span inside the image, are fine; a null buffer
  // is refused without counting.
  EXPECT_EQ(rgb->ReadPixels(0, 2, 4, buffer.data()), 1);
  // x = 4 with count 0 ends at 4, which is still within the width, so an empty span at the right
  // edge succeeds.
  EXPECT_EQ(rgb->WriteRowPixels(4, 2, 0, buffer.data()), 1);
  EXPECT_EQ(rgb->WriteRowPixels(0, 0, 1, nullptr), 0);
  EXPECT_EQ(StandInOutOfBoundsCount(), counted);
}

TEST_F(Storages, PutPixelsWritesThroughTheBitmapsStorage) {
  // Type 8 keeps all 16 bits and the alpha, so small values such as 1 to 4 can be compared
  // exactly; the 8-bit types would lose them.
  StoragePtr storage = Reserved(8, 3, 2);
  ASSERT_TRUE(storage);
  Bitmap bitmap(StandInManager(), storage.get());
  EXPECT_EQ(bitmap.manager, StandInManager());
  BMM_Color_64 pixels[2] = {{1, 2, 3, 4}, {65535, 32768, 0, 9}};
  EXPECT_EQ(bitmap.PutPixels(1, 1, 2, pixels), 1);
  BMM_Color_64 read[3];
  EXPECT_EQ(storage->ReadPixels(0, 1, 3, read), 1);
  // The span began at x = 1, so pixel 0 keeps the zero it was reserved with.
  EXPECT_EQ(read[0].r, 0);
  EXPECT_EQ(std::memcmp(read + 1, pixels, sizeof pixels), 0);

  // A bitmap without a storage refuses the write and answers 0.
  Bitmap empty(StandInManager(), nullptr);
  EXPECT_EQ(empty.PutPixels(0, 0, 1, pixels), 0);
}

TEST(BitmapInfoRecord, CopyImageInfoLeavesTheExtraWord) {
  BitmapInfo from;
  from.SetPath("a/b.psd");
  from.width = 7;
  from.height = 9;
  from.type = 3;
  from.pixelAspect = 1.0f;
  // Each numeric field has a value of its own, so that two fields exchanged in the copy would be
  // noticed.
  from.firstFrame = 2;
  from.lastFrame = 5;
  from.extraWord = 0xDEADBEEF;
  BitmapInfo to;
  // Set to something other than the source's word, so that a copy of it would show.
  to.extraWord = 17;
  to.CopyImageInfo(&from);
  EXPECT_STREQ(to.path, "a/b.psd");
  EXPECT_EQ(to.width, 7);
  EXPECT_EQ(to.height, 9);
  EXPECT_EQ(to.type, 3);
  EXPECT_EQ(to.pixelAspect, 1.0f);
  EXPECT_EQ(to.firstFrame, 2);
  EXPECT_EQ(to.lastFrame, 5);
  EXPECT_EQ(to.extraWord, 17u);

  // A path longer than the record keeps what fits, terminated.
  std::string longPath(400, 'p');
  to.SetPath(longPath.c_str());
  EXPECT_EQ(std::strlen(to.path), sizeof to.path - 1);
}

}  // namespace
