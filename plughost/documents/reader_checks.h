// Whether the reader module loads a document, found without it: plughost
// reads the document as the reader does, in the same order and from the same
// positions, sequentially (the reader never places a read by a channel's
// listed data length, so neither does this), and refuses where the reader
// would, with the first refusal that applies as the reason. What the reader
// can refuse for only through a lack of memory is not checked; the storage's
// reservation limit is, since the host refuses a larger image whatever
// memory there is.
#pragma once

#include <cstdint>
#include <string>

#include "system/checked_file.h"

// The header fields the checks take, after the header itself has passed
// (signature, version 1, a mode and depth the reader takes, a size the host
// takes).
struct CheckedHeader {
  unsigned mode = 0;  // 1 grayscale, 2 indexed, 3 RGB
  unsigned channels = 0;
  int32_t rows = 0;
  int32_t columns = 0;
};

// The reader's steps that can refuse a document, in the order it takes them.
enum class ReaderStep {
  kNone,
  kOpen,             // the file cannot be opened or read
  kHeader,           // signature, version, the 26 bytes
  kSupportedType,    // mode and depth, a size beyond the host's
  kReserveImage,     // the storage's reservation
  kColourModeData,
  kImageResources,
  kLayerSection,     // the layer records and their channels
  kMergedImage,
};

struct ReaderVerdict {
  enum class Kind {
    kLoads,
    kNotTaken,  // of a kind the reader does not take (a ZIP-compressed channel)
    kDamaged,   // damaged, cut short, or sizes the reader or host bound
  };
  Kind kind = Kind::kLoads;
  std::string reason;  // empty when it loads
  ReaderStep step = ReaderStep::kNone;  // the step that refuses
};

// Reads the document of `fileSize` bytes from byte 26 on. `reserveLimit` is
// the most bytes the host's storage reserves for an image.
ReaderVerdict CheckAsTheReader(CheckedFile* file, uint64_t fileSize, const CheckedHeader& header,
                               uint64_t reserveLimit);
