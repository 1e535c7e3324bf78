// The dissolve draws of the banded compositor. The walk draws a number at
// each pixel where a dissolve record's transparency weight is below 1.0, in
// its order: rows top to bottom, pixels left to right, records bottom to
// top. Whether a record draws at a pixel depends on its transparency alone,
// not on what lies below, so each band first counts the draws of every
// pixel, draws them all in the walk's order, and the records then take their
// numbers from there, each pixel through its cursor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/owned_array.h"
#include "psd/banded_plan.h"
#include "psd/banded_record_fetch.h"
#include "psd/layer_set.h"

// The numbers of one band and, per pixel of the band, the index of its next.
struct DissolveDraws {
  OwnedArray<int32_t> cursor;   // held only when the set has a drawn dissolve record
  MallocArray<uint16_t> draws;  // the band's numbers in the walk's order
  size_t capacity = 0;          // numbers `draws` has room for

  // Makes room for `count` numbers; what was held is not kept.
  bool Reserve(size_t count);
};

// Whether any record of the set draws from the generator.
bool AnyDissolve(const RecordPlans& plans, int count);

// Whether a dissolve record covers rows of band [y0, y1).
bool AnyDissolveInBand(const RecordPlans& plans, int count, int y0, int y1);

// The dissolve numbers of band [y0, y1), drawn in the walk's order: first
// how many each pixel draws (one per dissolve record whose transparency
// weight there is below 1.0), then the numbers, pixel after pixel; each
// pixel's cursor is left at its first number. The records' transparency
// rows are fetched into `band`, weighed by `sampleWeights` (s × c by sample);
// the band's rows are `width` columns each.
// False on a failed fetch, or when the numbers can't be held.
bool DrawBandNumbers(const LayerSet& set, const RecordPlans& plans, BandSlots& band,
                     const float* sampleWeights, int width, DissolveDraws& dissolve, int y0, int y1);
