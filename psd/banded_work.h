// The working memory of one CompositeBands call, owned by one object: the
// records' plans and their tables, the band's channel slots and decoder, the
// weight tables and alpha, the dissolve draws and the band's accumulators.
// Every block is held by its member (owned_array.h), so destroying the work
// releases everything, whichever way the call ends. It lives on the heap:
// its tables are too large for a host thread's stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/owned_array.h"
#include "psd/banded_dissolve.h"
#include "psd/banded_plan.h"
#include "psd/banded_record_fetch.h"
#include "psd/banded_weights.h"
#include "psd/layer_set.h"

struct BandedWork {
  int width = 0;          // the canvas width
  int bandRows = 0;       // rows of a band
  size_t bandPixels = 0;  // bandRows × width
  bool wideLanes = false;  // one-product mixes take 256-bit lanes
  RecordPlans plans;
  BandSlots band;
  WeightTables weights;
  DissolveDraws dissolve;
  OwnedArray<int32_t> accumulator[3];  // r, g, b of the band, 0 to 255, row after row
  OwnedArray<uint8_t> blended;         // blended source of one channel, by column

  // Sizes the bands for a canvas of width × height and allocates what every
  // band of `set` uses: the plans, the accumulators, the slots and decoder
  // for located rows, alpha and the blended row. False when one is refused.
  bool Allocate(const LayerSet& set, int canvasWidth, int height);
};
