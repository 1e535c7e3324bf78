// The in-memory layers of a document: filled by the layer section and channel
// readers, read by the compositor. A set the reader builds owns its blocks,
// freed by FreeLayerSet (record_release.h); one a test builds over memory of
// its own owns nothing.
#pragma once

#include <cstdint>
#include <cstdio>

struct BlendKey {
  char code[4];  // four bytes as stored, compared as exactly four bytes
};

struct ChannelInfo {
  int16_t id;           // 0 red/gray/index, 1 green, 2 blue, -1 transparency, -2 user mask
  uint32_t dataLength;  // held; never positions or bounds a read
};

struct LayerMaskData {
  uint32_t length;  // block length as stored
  int32_t top, left, bottom, right;
  uint8_t defaultColor;  // mask value outside the rectangle
  uint8_t flags;         // 1 relative to the layer corner, 2 disabled, 4 inverted
  uint16_t padding;
};

struct BlendingRanges {
  uint32_t length;              // block length as stored
  uint8_t graySource[4];        // two black values, then two white values
  uint8_t grayDestination[4];   // never used
  uint8_t* channelRanges;       // P pairs of 8 bytes (source range, destination range); null when P <= 0
};

typedef uint8_t* SampleRow;      // W samples of one row
typedef SampleRow* RowTable;     // R rows of one channel
typedef RowTable ChannelPlanes;  // entry of the plane table; LayerRecord::planes[k] is channel k

// Where the rows of one channel lie in the document, for a set whose samples
// are decoded a band of rows at a time while it is composited rather than
// held. Only the rows inside the canvas are located; all others are checked
// against the decoding rules as they are read.
// Rows are canvas rows, so 32 bits hold them.
// Compression codes of channel data.
enum : uint16_t { kCompressionRaw = 0, kCompressionRle = 1 };

struct ChannelRows {
  uint16_t compression;  // kCompressionRaw or kCompressionRle
  uint32_t width;        // samples per row
  int32_t firstRow;      // document row of the first located row
  int32_t rowCount;      // located rows, from firstRow down
  // Run-length rows known to decode as located: document rows
  // [checkedFirst, checkedEnd). All of them when the rows were scanned; those
  // decoded so far when they were placed by their counts. Raw rows need no check.
  int32_t checkedFirst, checkedEnd;
  int64_t firstOffset;   // raw: file offset of the first located row's first byte
  int64_t* starts;       // run-length: rowCount + 1 offsets, each row's first byte, then the end
};

struct LayerRecord {
  int32_t top, left, bottom, right;
  uint16_t channelCount;
  ChannelInfo* channelInfo;  // null when channelCount is 0
  char blendSignature[4];
  BlendKey blendKey;
  uint8_t opacity;
  uint8_t clipping;
  uint8_t flags;             // bit value 2: hidden
  uint8_t filler;
  uint32_t extraDataLength;
  LayerMaskData* mask;
  BlendingRanges* blendingRanges;
  char* name;
  ChannelPlanes* planes;     // one entry per channel, in channelInfo order
  ChannelRows* channelRows;  // instead of planes: one entry per channel, rows located in the file
  int32_t blueChannel;       // role indexes into channelInfo and planes; -1 when absent
  int32_t redChannel;
  int32_t greenChannel;
  int32_t transparencyChannel;
  int32_t userMaskChannel;
};

struct LayerSet {
  LayerRecord* records;  // bottom-most layer first; null for an empty set
  int32_t count;
  int64_t sectionEnd;    // file offset just past the layer and mask section
  FILE* file;            // the open document, when the records' rows are located, not decoded
};
