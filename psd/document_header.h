// The document header as the reader keeps it, and its colour mode codes.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct DocumentHeader {
  char signature[4];    // "8BPS", kept as read
  uint16_t version;     // must be 1
  uint8_t reserved[6];  // kept as read, never looked at
  uint16_t channels;
  int32_t rows;
  int32_t columns;
  uint16_t depth;
  uint16_t mode;        // 1 grayscale, 2 indexed, 3 RGB
};
#pragma pack(pop)

static_assert(sizeof(DocumentHeader) == 26, "the header is the file's 26 bytes, no gaps");
static_assert(offsetof(DocumentHeader, rows) == 14, "rows starts at byte 14");
static_assert(offsetof(DocumentHeader, mode) == 24, "mode is the last field");

// The colour modes the reader takes; every other mode is refused.
enum : uint16_t { kModeGrayscale = 1, kModeIndexed = 2, kModeRgb = 3 };
