// plughost's own walk over a document's layer records, for what each record
// says about its layer beyond the pixels: blend key, visibility, and the keys
// of the tagged blocks after its name. It never reads past the bounds it is
// given, so a damaged or hostile section yields the records before the damage.
#pragma once

#include <cstdint>
#include <functional>

#include "system/checked_file.h"

struct RecordFacts {
  char blendKey[4] = {0, 0, 0, 0};
  uint8_t opacity = 255;
  bool hidden = false;             // flag bit of value 2: the reader leaves it out
  int dividerType = -1;            // a section divider's type; -1 without one
  bool dividerHasBlendKey = false;
  char dividerBlendKey[4] = {0, 0, 0, 0};
  bool effects = false;
  bool adjustment = false;
  bool fill = false;
  int fillOpacity = 255;
};

// Walks `count` layer records from byte `start` of `file`, reading nothing at
// or past `end`, and hands each whole record to `take`, bottom layer first.
// The walk stops where the records end early or a record's frame is
// damaged, or a read of `file` fails (which `file` keeps); the records before
// it have been taken. A record whose extra data is damaged inside is taken
// with what could be read of it.
void WalkLayerRecords(CheckedFile* file, uint64_t start, uint64_t end, int count,
                      const std::function<void(const RecordFacts&)>& take);
