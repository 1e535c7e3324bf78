// The row interfaces of plughost's PNG codec, whichever the build has
// (libpng's, or zlib's alone: this file is built into both suites): a
// source or a sink that refuses stops the transfer at once with its own
// reason kept, and running out of memory inside one comes out as
// std::bad_alloc with everything the codec took released.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <vector>

#include "png/png_io.h"

namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("png_rows_") + std::to_string(::getpid()) + "_" + name + ".png"))
      .string();
}

PngShape Gray(int width, int height) {
  PngShape shape;
  shape.width = width;
  shape.height = height;
  shape.channels = 1;
  shape.bitDepth = 8;
  return shape;
}

// Writes `shape` from `rows` into a new file at `path`.
bool WriteFile(const std::string& path, const PngShape& shape, const PngRowSource& rows,
               std::string* error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  bool written = false;
  try {
    written = WritePngRows(file, path, shape, rows, PngWriteOptions(), error);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  return written;
}

TEST(PngRows, ARefusalStopsTheTransferWithTheRefusersReason) {
  const std::string path = TempPath("refusal");
  const PngShape shape = Gray(7, 5);
  std::vector<int> asked;
  std::string error = "kept";
  const PngRowSource refusing = [&](int y, uint16_t* row) {
    asked.push_back(y);
    for (int x = 0; x < 7; ++x) row[x] = static_cast<uint16_t>(x * 30 + y);
    return y < 2;
  };
  EXPECT_FALSE(WriteFile(path, shape, refusing, &error));
  EXPECT_EQ(error, "kept");
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));

  asked.clear();
  const PngRowSource all = [&](int y, uint16_t* row) { return refusing(y, row) || true; };
  ASSERT_TRUE(WriteFile(path, shape, all, &error)) << error;

  // The sink refusing at the header, then at row 3.
  for (int refuseAt : {-1, 3}) {
    SCOPED_TRACE(refuseAt);
    std::vector<int> delivered;
    PngRowSink sink;
    sink.begin = [&](const PngShape& found) {
      EXPECT_EQ(found.width, 7);
      EXPECT_EQ(found.height, 5);
      EXPECT_EQ(found.channels, 1);
      return refuseAt >= 0;
    };
    sink.row = [&](int y, const uint16_t* row) {
      delivered.push_back(y);
      EXPECT_EQ(row[6], 180 + y);
      return y < refuseAt;
    };
    EXPECT_FALSE(ReadPngRows(path, sink, &error));
    EXPECT_EQ(error, "kept");
    EXPECT_EQ(delivered.size(), static_cast<size_t>(refuseAt + 1));
  }
  std::remove(path.c_str());
}

TEST(PngRows, RunningOutOfMemoryInASourceOrASinkIsThrown) {
  const std::string path = TempPath("memory");
  const PngShape shape = Gray(300, 40);
  std::string error;
  const PngRowSource shortOfMemory = [](int y, uint16_t* row) {
    if (y == 20) throw std::bad_alloc();
    std::fill(row, row + 300, static_cast<uint16_t>(y));
    return true;
  };
  EXPECT_THROW(WriteFile(path, shape, shortOfMemory, &error), std::bad_alloc);

  const PngRowSource plain = [](int y, uint16_t* row) {
    std::fill(row, row + 300, static_cast<uint16_t>(y));
    return true;
  };
  ASSERT_TRUE(WriteFile(path, shape, plain, &error)) << error;
  for (bool inBegin : {true, false}) {
    SCOPED_TRACE(inBegin ? "begin" : "row");
    PngRowSink sink;
    sink.begin = [&](const PngShape&) {
      if (inBegin) throw std::bad_alloc();
      return true;
    };
    sink.row = [](int y, const uint16_t*) {
      if (y == 20) throw std::bad_alloc();
      return true;
    };
    EXPECT_THROW(ReadPngRows(path, sink, &error), std::bad_alloc);
  }
  std::remove(path.c_str());
}

}  // namespace
