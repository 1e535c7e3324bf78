// The channel data of a document as the reader takes it: a compression word,
// then raw rows or run-length rows (a table of row byte counts, then the
// rows), each run-length row walked run by run as the reader decodes it. No
// row is held: the walk keeps only the position and a count of samples.
#pragma once

#include <cstdint>
#include <string>

#include "documents/byte_cursor.h"
#include "documents/reader_checks.h"

// One channel to check, where `data` stands at its compression word.
struct ChannelCheck {
  std::string label;      // "layer 2 \"Sketch\", channel 1", for the reasons
  uint64_t rows = 0;
  uint64_t width = 0;
  // For a layer channel: where the listed data lengths of the channels
  // before it would put it, which a misplaced compression word is told
  // against; the merged image has none.
  bool listedStart = false;
  uint64_t listedAt = 0;
};

// Checks a layer channel from its compression word on; on success the
// cursor stands after its data. Empty reason when it passes.
ReaderVerdict CheckLayerChannel(ByteCursor& data, const ChannelCheck& channel);

// Checks the merged image from its compression word: `channels` planes of
// `rows` x `width`, the one word and, when run-length, one table for all.
ReaderVerdict CheckMergedImage(ByteCursor& data, unsigned channels, uint64_t rows, uint64_t width);

// "the file has N bytes, M needed", with "at least" before M when `atLeast`.
std::string FileHas(uint64_t fileSize, uint64_t needed, bool atLeast = false);
// "truncated in SECTION: " and FileHas.
std::string Truncation(const std::string& section, uint64_t fileSize, uint64_t needed,
                       bool atLeast = false);
