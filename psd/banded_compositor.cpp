// The banded compositor: the same pixels as the per-pixel walk of
// CompositePixel, computed a band of rows at a time, one record at a time.
//
// Every pixel's result depends only on the records covering it, taken bottom
// to top, so a band can be built record by record: each record's key, opacity
// weight, clipping base and the span of the canvas it covers are resolved
// once, its channels' rows for the band are fetched (from planes held whole,
// or decoded from the document for this band alone, into buffers every band
// reuses), and the pixel loops only look up samples. The weights and the
// blends are the same double-precision expressions as BlendPixel's, each
// rounded to single where it rounds it, and tables hold values computed by
// those very expressions. The mix takes one of two forms that give the same
// bits: BlendPixel's two products, or, when every alpha of a span allows it,
// one product (banded_mix.h says why it is exact). The vector loops compute
// in 128-bit lanes (two doubles), never fused; the one-product form takes
// 256-bit lanes (four; banded_mix_wide.cpp) where the processor has them.
//
// The one order that matters across pixels is that of the dissolve draws:
// each band draws its numbers first, in the walk's order (banded_dissolve.h).
//
// This file holds the band loop. The rest, each in its own file: the plans
// of the records (banded_plan), fetching a band's channel rows
// (banded_record_fetch over the decoder of band_decoder), one record over one
// row: its weights and alpha (banded_weights), then the mix of its blend form
// (banded_record_row over the mix loops of banded_mix and banded_mix_wide),
// and the working memory, owned by one BandedWork (banded_work).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/owned_array.h"
#include "psd/banded_dissolve.h"
#include "psd/banded_mix_wide.h"
#include "psd/banded_plan.h"
#include "psd/banded_record_fetch.h"
#include "psd/banded_record_row.h"
#include "psd/banded_work.h"
#include "psd/psd_reader.h"

namespace {

// One band row's colour into the storage's row, widened by a shift (255
// becomes 65280); the row's alpha stays as the storage had it.
void WidenIntoRow(const int32_t* const colour[3], int width, BMM_Color_64* row) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the three channels' words interleaved with zero
  // for alpha, then the row's own alpha put back. The stores rely on a pixel
  // being r, g, b, a at bytes 0, 2, 4, 6 (asserted as a choice in host/bmm.h).
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i alphaWords = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  for (; x + 4 <= width; x += 4) {
    __m128i words[3];
    for (int c = 0; c < 3; ++c) {
      const __m128i* const at = reinterpret_cast<const __m128i*>(colour[c] + x);
      const __m128i v = _mm_and_si128(_mm_loadu_si128(at), low);
      words[c] = _mm_slli_epi16(_mm_packs_epi32(v, v), 8);
    }
    const __m128i redGreen = _mm_unpacklo_epi16(words[0], words[1]);
    const __m128i blueZero = _mm_unpacklo_epi16(words[2], _mm_setzero_si128());
    __m128i* const out = reinterpret_cast<__m128i*>(row + x);
    const __m128i first = _mm_and_si128(_mm_loadu_si128(out), alphaWords);
    const __m128i second = _mm_and_si128(_mm_loadu_si128(out + 1), alphaWords);
    _mm_storeu_si128(out, _mm_or_si128(_mm_unpacklo_epi32(redGreen, blueZero), first));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_unpackhi_epi32(redGreen, blueZero), second));
  }
#endif
  for (; x < width; ++x) {
    row[x].r = static_cast<uint16_t>((colour[0][x] & 0xFF) << 8);
    row[x].g = static_cast<uint16_t>((colour[1][x] & 0xFF) << 8);
    row[x].b = static_cast<uint16_t>((colour[2][x] & 0xFF) << 8);
  }
}

// Composites band [y0, y1) record by record, then hands its rows to the storage.
bool CompositeBand(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row, BandedWork& work,
                   int y0, int y1) {
  const size_t pixels = static_cast<size_t>(y1 - y0) * static_cast<size_t>(work.width);
  for (OwnedArray<int32_t>& channel : work.accumulator)
    std::memset(channel.Get(), 0, pixels * sizeof(int32_t));
  if (AnyDissolveInBand(work.plans, set.count, y0, y1) &&
      !DrawBandNumbers(set, work.plans, work.band, work.weights.sample, work.width, work.dissolve, y0, y1))
    return false;
  for (int i = 0; i < set.count; ++i) {
    const RecordPlan& plan = work.plans.byRecord[i];
    int64_t first = 0, end = 0;
    if (!RowsInBand(plan, y0, y1, &first, &end)) continue;
    RecordViews views = {};
    if (!FetchRecord(work.band, work.width, set.records[i], plan, first, end, &views)) return false;
    for (int64_t y = first; y < end; ++y) {
      const size_t at = static_cast<size_t>(y - y0) * static_cast<size_t>(work.width);
      const RecordRowTarget target = {
          {work.accumulator[0].Get() + at, work.accumulator[1].Get() + at, work.accumulator[2].Get() + at},
          plan.dissolve ? work.dissolve.cursor.Get() + at : nullptr,
          work.dissolve.draws.Get(),
          work.blended.Get(),
          work.wideLanes};
      CompositeRecordRow(set.records[i], plan, views, work.band.base, work.weights, target,
                         static_cast<int>(y));
    }
  }
  const int width = work.width;
  for (int y = y0; y < y1; ++y) {
    storage->ReadRowPixels(0, y, width, row);
    const size_t at = static_cast<size_t>(y - y0) * static_cast<size_t>(width);
    const int32_t* const colour[3] = {work.accumulator[0].Get() + at, work.accumulator[1].Get() + at,
                                      work.accumulator[2].Get() + at};
    WidenIntoRow(colour, width, row);
    storage->WriteRowPixels(0, y, width, row);
  }
  return true;
}

}  // namespace

bool PsdReader::CompositeBands(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row,
                               int width, int height, bool wideLanes) {
  OwnedObject<BandedWork> held;
  if (!held.Reset(new (std::nothrow) BandedWork())) return false;
  BandedWork& work = *held;
  work.wideLanes = wideLanes && banded_mix_wide::Available();
  if (!work.Allocate(set, width, height)) return false;
  work.weights.FillSampleWeights();
  PlanRecords(set, width, height, work.plans);
  if (AnyDissolve(work.plans, set.count) && !work.dissolve.cursor.Allocate(work.bandPixels)) return false;

  for (int y0 = 0; y0 < height; y0 += work.bandRows) {
    const int y1 = height - y0 < work.bandRows ? height : y0 + work.bandRows;
    if (!CompositeBand(set, storage, row, work, y0, y1)) return false;
  }
  return !work.band.decoder.Held() || work.band.decoder->CheckUndecoded(set);
}
