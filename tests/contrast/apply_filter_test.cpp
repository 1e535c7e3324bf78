// The pixel pass over stand-in storages: what each row becomes, the messages
// the host window receives, and how the pass stops.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "contrast/contrast_filter.h"
#include "host/standin.h"
#include "platform/headless.h"
#include "refused_allocation.h"

namespace {

// The address in `lParam` of an abort query is only read while the message is being handled, so
// the flag's value is copied here on arrival. For progress messages the field stays 0.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int32_t flagOnArrival;  // the abort flag as the host finds it (queries only)
};

// What the host window was sent, and what it does when asked.
std::vector<Message> sentMessages;
// -1 matches no query, since the first one is counted as 0.
int abortAtQuery = -1;  // answer "stop" to this abort query (0 = the first)
// Runs inside the pass, while the progress message for `row` is being handled and before that row
// is read, so a test can change the storage between two rows.
void (*onProgress)(WPARAM row) = nullptr;

// Records the pass's two messages and passes the others to the default procedure, so that window
// creation and the like never enter the counts the tests compare.
LRESULT CALLBACK RecordingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kProgressMessage && message != kAbortQueryMessage) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  const int32_t flag = message == kAbortQueryMessage ? *reinterpret_cast<int32_t*>(lParam) : 0;
  sentMessages.push_back({message, wParam, lParam, flag});
  if (message == kProgressMessage && onProgress != nullptr) onProgress(wParam);
  if (message == kAbortQueryMessage) {
    int queries = 0;
    // The query being answered is already in the list, so the count is one ahead of its index: the
    // first query counts 1 and compares as 0.
    for (const Message& m : sentMessages) queries += m.message == kAbortQueryMessage;
    if (queries - 1 == abortAtQuery) *reinterpret_cast<int32_t*>(lParam) = 1;
  }
  return 0;
}

BMM_Color_64 Pixel(uint16_t r, uint16_t g, uint16_t b, uint16_t a) { return {r, g, b, a}; }

bool SamePixel(const BMM_Color_64& x, const BMM_Color_64& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// The fixture owns `bitmap` and `storage` as raw pointers. A test that makes several sources in a
// loop has to delete both and null them before the next MakeSource, which would overwrite the
// pointers; the nulls also keep TearDown from deleting them again. The filter lives through the
// whole test, so settings and table carry over from one case to the next.
class ApplyFilterTest : public ::testing::Test {
 protected:
  // The message list and the two hooks are globals that outlive a test, so each test starts by
  // clearing them, along with the row failures a former test armed.
  void SetUp() override {
    StandInResetBitmapState();
    sentMessages.clear();
    abortAtQuery = -1;
    onProgress = nullptr;
    hostWindow = CreateHostWindow(RecordingHostProc);
    ASSERT_NE(hostWindow, nullptr);
  }
  void TearDown() override {
    delete bitmap;
    delete storage;
    DestroyWindow(hostWindow);
    StandInResetBitmapState();
  }

  // A 16-bit RGBA storage of width x height, every pixel `fill`, as the source.
  void MakeSource(int width, int height, BMM_Color_64 fill) {
    storage = BMMCreateStorage(StandInManager(), kImageTypeRgba16);
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_NE(storage, nullptr);
    BitmapInfo info;
    info.width = static_cast<uint16_t>(width);
    info.height = static_cast<uint16_t>(height);
    info.type = kImageTypeRgba16;
    ASSERT_NE(storage->ReserveImage(&info, StandInManager(), 1), 0);
    BMM_Color_64* pixels = Pixels();
    for (int i = 0; i < width * height; ++i) pixels[i] = fill;
    bitmap = new Bitmap(StandInManager(), storage);
    filter.SetSource(bitmap);
  }
  BMM_Color_64* Pixels() {
    return reinterpret_cast<BMM_Color_64*>(StandInStoragePixels(storage));
  }
  // Rows of the source whose every pixel is `expected`.
  int RowsEqualTo(BMM_Color_64 expected) {
    const int width = storage->info.width;
    int rows = 0;
    for (int y = 0; y < storage->info.height; ++y) {
      bool same = true;
      for (int x = 0; x < width; ++x) same = same && SamePixel(Pixels()[y * width + x], expected);
      // Adds 1 for a matching row and 0 otherwise; one wrong pixel is enough to lose the row.
      rows += same;
    }
    return rows;
  }
  int Apply() { return filter.ApplyFilter(hostWindow); }
  // Settings as the host hands them over: a 16-byte block.
  void Load(int32_t absolute, float contrast, float brightness) {
    // The block is a local that ends with this function, so the filter must have taken the values
    // by the time LoadSettings returns. It is also const: the cast only fits the parameter type,
    // and LoadSettings must not write through it.
    const ContrastSettings block{100, absolute, contrast, brightness};
    ASSERT_EQ(filter.LoadSettings(const_cast<ContrastSettings*>(&block)), 1);
  }

  ContrastFilter filter;
  HWND hostWindow = nullptr;
  BitmapStorage* storage = nullptr;
  Bitmap* bitmap = nullptr;
};

struct PixelCase {
  const char* name;
  int32_t absolute;
  float contrast, brightness;
  BMM_Color_64 in, out;
};

// The expected pixels follow from one shift added to r, g and b alike, then held to 0..65535, with
// alpha untouched. In the derived case the mean of (60000, 0, 0) is 20000 and the shift +12767,
// which gives 12767 for the zeros and stops 72767 at 65535. In the absolute case the index is
// 60000 and the shift -27232, so red becomes 32768 and the zeros stay 0.
TEST_F(ApplyFilterTest, RewritesEveryPixelThroughTableAndOffset) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The half brightness cases pin truncation: 0.5 x 65535 is 32767.5, used as 32767, and -0.5
  // gives -32767, so 40000 becomes 7233 where rounding down would give 7232. The mean of (1, 0, 0)
  // must be 0, because at contrast 1 an index of 1 already shifts by 65534, as the last case
  // shows.
  const PixelCase cases[] = {
      {"absolute indexes by the largest channel", 1, -0.5f, 0.0f, Pixel(60000, 0, 0, 7),
       Pixel(32768, 0, 0, 7)},
      {"derived indexes by the mean", 0, -0.5f, 0.0f, Pixel(60000, 0, 0, 7),
       Pixel(65535, 12767, 12767, 7)},
      {"mode word 7 in the block works as absolute", 7, -0.5f, 0.0f, Pixel(0, 60000, 0, 7),
       Pixel(0, 32768, 0, 7)},
      {"brightness half raises by 32767 and stops at white", 0, 0.0f, 0.5f,
       Pixel(1000, 40000, 0, 1234), Pixel(33767, 65535, 32767, 1234)},
      {"brightness -1 gives black", 1, 0.0f, -1.0f, Pixel(65535, 30000, 1, 99),
       Pixel(0, 0, 0, 99)},
      {"negative offset truncates toward zero (-32767)", 0, 0.0f, -0.5f,
       Pixel(40000, 32767, 65535, 2), Pixel(7233, 0, 32768, 2)},
      // 0.100099184 x 65535 is 6559.99... in double precision, 6560 in single.
      {"offset is taken from a double-precision product", 1, 0.0f, 0.100099184f,
       Pixel(0, 10, 65535, 0), Pixel(6559, 6569, 65535, 0)},
      {"derived mean rounds down", 0, 1.0f, 0.0f, Pixel(1, 0, 0, 0), Pixel(1, 0, 0, 0)},
      {"brightness above 1 works as 1", 0, 0.0f, 5.0f, Pixel(0, 1, 2, 3),
       Pixel(65535, 65535, 65535, 3)},
      {"brightness -inf works as -1", 0, 0.0f, -inf, Pixel(65535, 65535, 65535, 3),
       Pixel(0, 0, 0, 3)},
      {"brightness not a number works as 0", 1, -0.5f, nan, Pixel(60000, 0, 0, 7),
       Pixel(32768, 0, 0, 7)},
      {"contrast above 1 works as 1", 1, 9.0f, 0.0f, Pixel(1, 0, 0, 5),
       Pixel(65535, 65534, 65534, 5)},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSource(3, 2, c.in);
    // Every case loads all three values, so none inherits a setting from the case before it.
    Load(c.absolute, c.contrast, c.brightness);
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(RowsEqualTo(c.out), 2);
    delete bitmap;
    delete storage;
    bitmap = nullptr;
    storage = nullptr;
  }
}

TEST_F(ApplyFilterTest, SendsProgressAndAbortQueryBeforeEveryRow) {
  MakeSource(2, 3, Pixel(1, 2, 3, 4));
  // Some setting has to differ from 0, or the pass would end without sending anything.
  filter.settings.brightness = 0.25f;
  ASSERT_EQ(Apply(), 1);
  ASSERT_EQ(sentMessages.size(), 6u);
  for (int y = 0; y < 3; ++y) {
    const Message& progress = sentMessages[2 * y];
    const Message& query = sentMessages[2 * y + 1];
    // Written as plain numbers on purpose: the recorder filters by the named constants, so a
    // changed constant would go unnoticed without these two checks.
    EXPECT_EQ(progress.message, 1056u);
    EXPECT_EQ(progress.wParam, static_cast<WPARAM>(y));
    EXPECT_EQ(progress.lParam, 2);
    EXPECT_EQ(query.message, 1057u);
    EXPECT_EQ(query.wParam, 0u);
    EXPECT_NE(query.lParam, 0);
    // The flag has to be 0 before the host sees it, since a host that leaves it alone means "go
    // on".
    EXPECT_EQ(query.flagOnArrival, 0);
  }
}

// The height 0 case has real settings, so there the missing rows alone must end the pass. The
// message list is not cleared between cases, so a message from any case also fails those after it.
TEST_F(ApplyFilterTest, NothingToDoAnswersOneWithoutTouchingTheBitmap) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    int width, height;
    float contrast, brightness;
  } cases[] = {
      {"contrast and brightness 0", 4, 3, 0.0f, 0.0f},
      {"not-a-number settings count as 0", 4, 3, nan, nan},
      {"height 0", 5, 0, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSource(c.width, c.height, Pixel(100, 200, 300, 400));
    // A row read or written would fail the pass.
    StandInFailReadAtRow(0);
    StandInFailWriteAtRow(0);
    filter.settings.contrast = c.contrast;
    filter.settings.brightness = c.brightness;
    EXPECT_EQ(Apply(), 1);
    EXPECT_TRUE(sentMessages.empty());
    EXPECT_EQ(RowsEqualTo(Pixel(100, 200, 300, 400)), c.height);
    EXPECT_NE(filter.transferTable.Get(), nullptr);  // built all the same
    delete bitmap;
    delete storage;
    bitmap = nullptr;
    storage = nullptr;
  }
}

// The counterpart of the test above: without a source the pass must give up before the table is
// built, and answer 0 rather than 1.
TEST_F(ApplyFilterTest, WithoutSourceAnswersZeroAndBuildsNoTable) {
  filter.settings.brightness = 0.5f;
  EXPECT_EQ(Apply(), 0);
  EXPECT_EQ(filter.transferTable.Get(), nullptr);
  EXPECT_TRUE(sentMessages.empty());
}

// Each row reached sends two messages before it is read, so the counts show where the pass
// stopped. An abort at the third query leaves rows 0 and 1 rewritten and 3 x 2 = 6 messages; a
// read failing at row 1 leaves one row and 4 messages. -1 arms nothing.
TEST_F(ApplyFilterTest, StopsAtAbortOrFailedRowKeepingEarlierRows) {
  const BMM_Color_64 before = Pixel(1000, 1000, 1000, 1);
  const BMM_Color_64 after = Pixel(33767, 33767, 33767, 1);
  const struct {
    const char* name;
    int abortQuery, failRead, failWrite;
    int rewrittenRows;
    size_t messages;
  } cases[] = {
      {"abort at the first query", 0, -1, -1, 0, 2},
      {"abort at the third query", 2, -1, -1, 2, 6},
      {"read fails at row 1", -1, 1, -1, 1, 4},
      {"write fails at row 2", -1, -1, 2, 2, 6},
      {"write fails at row 0", -1, -1, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Failures and messages of the previous case would otherwise leak into this one.
    StandInResetBitmapState();
    sentMessages.clear();
    abortAtQuery = c.abortQuery;
    MakeSource(3, 4, before);
    StandInFailReadAtRow(c.failRead);
    StandInFailWriteAtRow(c.failWrite);
    filter.settings.brightness = 0.5f;
    EXPECT_EQ(Apply(), 0);
    EXPECT_EQ(sentMessages.size(), c.messages);
    const int width = storage->info.width;
    for (int y = 0; y < 4; ++y) {
      const BMM_Color_64 expected = y < c.rewrittenRows ? after : before;
      for (int x = 0; x < width; ++x) {
        EXPECT_TRUE(SamePixel(Pixels()[y * width + x], expected)) << "row " << y << " x " << x;
      }
    }
    delete bitmap;
    delete storage;
    bitmap = nullptr;
    storage = nullptr;
  }
}

// The order of the cases matters: the first fails after the table is built and leaves it held, the
// second starts with that table.
TEST_F(ApplyFilterTest, MemoryRunningOutAnswersZeroAndLeavesTheBitmap) {
  if (!RefusedAllocationAvailable()) GTEST_SKIP() << "the C heap cannot be made to refuse here";
  const BMM_Color_64 before = Pixel(1000, 2000, 3000, 4);
  const int width = 13;  // a row buffer size nothing else asks for
  const struct {
    const char* name;
    size_t refused;
    bool tableHeld;
  } cases[] = {
      {"row buffer", width * sizeof(BMM_Color_64), true},
      // The table the first case left is released before the build that fails.
      {"transfer table", kTransferTableSize * sizeof(uint16_t), false},
  };
  const long blocksBefore = HeadlessLiveLocalBlocks();  // the filter holds no table yet
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sentMessages.clear();
    MakeSource(width, 2, before);
    filter.settings.brightness = 0.5f;
    // Armed only after the source exists, so building the source cannot use up the single refusal.
    // Setting 0 after the pass disarms it if it was never used.
    RefuseNextAllocationOf(c.refused);
    EXPECT_EQ(Apply(), 0);
    RefuseNextAllocationOf(0);
    EXPECT_EQ(filter.transferTable.Get() != nullptr, c.tableHeld);
    EXPECT_EQ(HeadlessLiveLocalBlocks(), blocksBefore + (c.tableHeld ? 1 : 0));
    EXPECT_TRUE(sentMessages.empty());
    EXPECT_EQ(RowsEqualTo(before), 2);
    delete bitmap;
    delete storage;
    bitmap = nullptr;
    storage = nullptr;
  }
}

// Uses a filter of its own, so that its destruction can be observed: one block after the first
// pass, still one after the second, none once the scope ends.
TEST_F(ApplyFilterTest, PassesHoldOneTableFromTheLocalHeap) {
  const long blocksBefore = HeadlessLiveLocalBlocks();
  {
    ContrastFilter local;
    MakeSource(2, 2, Pixel(5, 5, 5, 5));
    local.SetSource(bitmap);
    local.settings.contrast = 0.5f;
    EXPECT_EQ(local.ApplyFilter(hostWindow), 1);
    EXPECT_EQ(HeadlessLiveLocalBlocks(), blocksBefore + 1);
    EXPECT_EQ(local.ApplyFilter(hostWindow), 1);
    EXPECT_EQ(HeadlessLiveLocalBlocks(), blocksBefore + 1);
  }
  EXPECT_EQ(HeadlessLiveLocalBlocks(), blocksBefore);
}

// A storage that records the counts it is asked for and holds a row of fixed
// capacity, to see the pass keep to its buffer while the host resizes.
class CountingStorage : public BitmapStorage {
 public:
  static constexpr int kCapacity = 64;
  std::vector<int> readCounts, writeCounts;
  int ReadPixels(int, int, int count, BMM_Color_64* pixels) override {
    readCounts.push_back(count);
    // A count beyond the capacity fails the row instead of running past the storage's own arrays.
    if (count < 0 || count > kCapacity) return 0;
    for (int x = 0; x < count; ++x) pixels[x] = Pixel(9, 9, 9, 9);
    return 1;
  }
  // Forwards, so a read is listed once in `readCounts` whichever of the two methods the pass
  // calls.
  int ReadRowPixels(int x, int y, int count, BMM_Color_64* pixels) override {
    return ReadPixels(x, y, count, pixels);
  }
  int WriteRowPixels(int, int, int count, BMM_Color_64* pixels) override {
    writeCounts.push_back(count);
    if (count < 0 || count > kCapacity) return 0;
    std::memcpy(lastRow, pixels, sizeof(BMM_Color_64) * count);
    return 1;
  }
  int WriteRowIndexes(int, int, int, unsigned char*) override { return 0; }
  int SetPaletteColors(int, int, PaletteColor*) override { return 0; }
  int ReserveImage(BitmapInfo*, BitmapManager*, int) override { return 1; }
  BMM_Color_64 lastRow[kCapacity];
};

// The progress hook is a plain function pointer without context, so the storage to resize is
// handed over through this global.
CountingStorage* resizedStorage = nullptr;
void WidenStorageAtRowOne(WPARAM row) {
  if (row == 1) resizedStorage->info.width = CountingStorage::kCapacity;
}
void NarrowStorageAtRowOne(WPARAM row) {
  if (row == 1) resizedStorage->info.width = 2;
}

// The buffer is made for the 4 pixels of the starting width, and the resize arrives just before
// row 1 is read. Widened to 64, the count must stay 4; narrowed to 2, it must follow to 2.
TEST_F(ApplyFilterTest, RowCountNeverExceedsTheBufferWhenTheHostResizes) {
  const struct {
    const char* name;
    void (*resize)(WPARAM);
    std::vector<int> counts;
  } cases[] = {
      {"widened", WidenStorageAtRowOne, {4, 4, 4}},
      {"narrowed", NarrowStorageAtRowOne, {4, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingStorage counting;
    counting.info.width = 4;
    counting.info.height = 3;
    Bitmap target(StandInManager(), &counting);
    resizedStorage = &counting;
    onProgress = c.resize;
    filter.SetSource(&target);
    filter.settings.brightness = 0.5f;
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(counting.readCounts, c.counts);
    EXPECT_EQ(counting.writeCounts, c.counts);
    // `target` and `counting` end with this iteration, so the filter must let go of them first.
    filter.SetSource(nullptr);
    onProgress = nullptr;
  }
}

}  // namespace
