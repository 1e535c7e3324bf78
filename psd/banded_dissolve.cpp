// The dissolve numbers of a band, counted per pixel and drawn in the walk's
// order.
#include "psd/banded_dissolve.h"

#include <cstring>

#include "psd/banded_record_fetch.h"
#include "psd/banded_weights.h"
#include "psd/dissolve.h"

// Keeps a buffer that is already large enough. After a failed allocation the capacity is 0, so a
// later call can't take the old size for granted.
bool DissolveDraws::Reserve(size_t count) {
  if (count <= capacity) return true;
  capacity = draws.Allocate(count) ? count : 0;
  return draws.Held();
}

bool AnyDissolve(const RecordPlans& plans, int count) {
  for (int i = 0; i < count; ++i)
    if (plans.byRecord[i].dissolve && plans.byRecord[i].drawn) return true;
  return false;
}

bool AnyDissolveInBand(const RecordPlans& plans, int count, int y0, int y1) {
  for (int i = 0; i < count; ++i) {
    int64_t first = 0, end = 0;
    if (plans.byRecord[i].dissolve && RowsInBand(plans.byRecord[i], y0, y1, &first, &end)) return true;
  }
  return false;
}

bool DrawBandNumbers(const LayerSet& set, const RecordPlans& plans, BandSlots& band,
                     const float* sampleWeights, int width, DissolveDraws& dissolve, int y0, int y1) {
  const size_t pixels = static_cast<size_t>(y1 - y0) * static_cast<size_t>(width);
  int32_t* const cursor = dissolve.cursor.Get();
  // The array holds each pixel's count first, and the index of its first number after the summing
  // below.
  std::memset(cursor, 0, pixels * sizeof(int32_t));
  bool any = false;
  for (int i = 0; i < set.count; ++i) {
    const RecordPlan& plan = plans.byRecord[i];
    int64_t first = 0, end = 0;
    if (!plan.dissolve || !RowsInBand(plan, y0, y1, &first, &end)) continue;
    const LayerRecord& record = set.records[i];
    RecordViews views = {};
    views.hasTransparency = record.transparencyChannel != -1;
    if (views.hasTransparency &&
        !FetchTransparency(band, record, plan, first, end, kSlotTransparency, &views.transparency))
      return false;
    if (plan.clipBase != nullptr) {
      const LayerRecord& base = *plan.clipBase;
      // `clipBase` points into the set's records, so its distance from the first one also indexes
      // the plans.
      const RecordPlan& basePlan = plans.byRecord[plan.clipBase - set.records];
      int64_t baseFirst = 0, baseEnd = 0;
      // The base is fetched over its own rows of the band, which may differ from those of the
      // record it clips.
      if (RowsInBand(basePlan, y0, y1, &baseFirst, &baseEnd) &&
          !FetchTransparency(band, base, basePlan, baseFirst, baseEnd, kSlotBase, &band.base))
        return false;
    }
    for (int64_t y = first; y < end; ++y) {
      // Only the transparency weight tells whether a number is drawn.
      RowWeights weights = {};
      weights.plan = &plan;
      weights.transparencyTable = sampleWeights;
      if (views.hasTransparency) {
        weights.transparency = views.transparency.Row(y);
        weights.origin = views.transparency.origin;
      }
      SetClipping(weights, plan, band.base, static_cast<int>(y));
      int32_t* counts = cursor + static_cast<size_t>(y - y0) * width;
      for (int x = plan.spanBegin; x < plan.spanEnd; ++x) {
        // A weight of exactly 1.0 draws nothing, so it must not advance the generator either.
        if (weights.TransparencyAt(x) < 1.0f) {
          ++counts[x];
          any = true;
        }
      }
    }
  }
  if (!any) return true;
  size_t total = 0;
  // Turns counts into starting indices: counts 2, 0, 1 become 0, 2, 2, with a total of 3. A pixel
  // without draws shares its index with the next one but takes no number.
  for (size_t p = 0; p < pixels; ++p) {
    const int32_t count = cursor[p];
    cursor[p] = static_cast<int32_t>(total);
    total += static_cast<size_t>(count);
  }
  // Cursors are 32-bit, so a larger total can't be indexed. The casts above may have wrapped by
  // then, but the caller gives up the band on false and reads no cursor.
  if (total > INT32_MAX || !dissolve.Reserve(total)) return false;
  // Filling the array front to back is what gives the walk's order, since the indices rise with
  // the pixels. The parameter `dissolve` doesn't hide the scope in `dissolve::Draw`, as a name
  // before `::` is looked up among namespaces and types only.
  for (size_t n = 0; n < total; ++n) dissolve.draws[n] = static_cast<uint16_t>(dissolve::Draw());
  return true;
}
