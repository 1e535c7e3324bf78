// The layer compositor: flattens the layer set into the storage. The
// per-pixel walk here, every record from the bottom of the list to the top,
// is the reference; the banded form (banded_compositor.cpp) gives its pixels.
//
// Weights are single-precision: each is formed in double from its integer and
// float operands and rounded to single once, where it is stored. None is
// clamped, so an inverted mask sample of 255 gives 1 - 255 × c, a tiny
// negative number, exactly as the arithmetic says.
#include "common/owned_array.h"
#include "psd/band_decoder.h"
#include "psd/band_rows.h"
#include "psd/blend_constants.h"
#include "psd/blend_modes.h"
#include "psd/channel_geometry.h"
#include "psd/packbits_row.h"
#include "psd/psd_reader.h"
#include "psd/range_weights.h"

namespace {

float SampleWeight(int sample) {
  return static_cast<float>(static_cast<double>(sample) * blend::kInverse255);
}

bool Inside(int64_t x, int64_t y, int64_t top, int64_t left, int64_t bottom, int64_t right) {
  return x >= left && x < right && y >= top && y < bottom;
}

// Sample of channel `channel` at document pixel (x, y) of a plane whose
// top-left corner lies at (left, top).
uint8_t SampleAt(const LayerRecord& record, int channel, int64_t x, int64_t y, int64_t top,
                 int64_t left) {
  return record.planes[channel][y - top][x - left];
}

float MaskWeight(const LayerRecord& record, int x, int y) {
  const LayerMaskData* mask = record.mask;
  if (mask == nullptr || record.userMaskChannel < 0) return 1.0f;
  if (mask->flags & 2) return 1.0f;  // disabled, inside its rectangle or not
  const MaskRectangle rectangle = MaskOnCanvas(record, *mask);
  if (!Inside(x, y, rectangle.top, rectangle.left, rectangle.bottom, rectangle.right))
    return mask->defaultColor != 0 ? 1.0f : 0.0f;
  const int s = SampleAt(record, record.userMaskChannel, x, y, rectangle.top, rectangle.left);
  if (mask->flags & 4) return static_cast<float>(1.0 - static_cast<double>(s) * blend::kInverse255);
  return SampleWeight(s);
}

}  // namespace

void PsdReader::CompositePixel(const LayerSet& set, BMM_Color_64* pixel, int x, int y) {
  pixel->r = 0;
  pixel->g = 0;
  pixel->b = 0;

  // The clipping base: the most recent unclipped record passed so far.
  const LayerRecord* base = nullptr;
  int baseTransparency = -1;
  bool baseCovers = false;

  for (int i = 0; i < set.count; ++i) {
    const LayerRecord& record = set.records[i];
    const bool hidden = (record.flags & 2) != 0;
    if (hidden || !Inside(x, y, record.top, record.left, record.bottom, record.right)) {
      if (record.clipping == 0) {
        base = &record;
        baseTransparency = record.transparencyChannel;
        baseCovers = false;
      }
      continue;
    }

    const float maskWeight = MaskWeight(record, x, y);
    float transparencyWeight = 1.0f;
    if (record.transparencyChannel != -1) {
      transparencyWeight = SampleWeight(
          SampleAt(record, record.transparencyChannel, x, y, record.top, record.left));
    }

    if (record.clipping == 0) {
      base = &record;
      baseTransparency = record.transparencyChannel;
      baseCovers = true;
    } else if (baseTransparency >= 0) {
      // Any clipped record above a base, the second record of the list
      // included, is restricted by the base's transparency.
      if (!baseCovers) {
        transparencyWeight = 0.0f;
      } else {
        const int b = SampleAt(*base, baseTransparency, x, y, base->top, base->left);
        transparencyWeight = static_cast<float>(
            (static_cast<double>(b) * transparencyWeight) * static_cast<double>(blend::kInverse255));
      }
    }

    const float opacityWeight = SampleWeight(record.opacity);
    const uint8_t red = SampleAt(record, record.redChannel, x, y, record.top, record.left);
    const uint8_t green = SampleAt(record, record.greenChannel, x, y, record.top, record.left);
    const uint8_t blue = SampleAt(record, record.blueChannel, x, y, record.top, record.left);
    const float rangeWeight =
        record.blendingRanges != nullptr ? ::RangeWeight(*record.blendingRanges, red, green, blue)
                                         : 1.0f;
    ::BlendPixel(record.blendKey, pixel, rangeWeight, transparencyWeight, maskWeight, opacityWeight,
                 red, green, blue);
  }

  // Widened by a shift: 255 becomes 65280.
  pixel->r = static_cast<uint16_t>((pixel->r & 0xFF) << 8);
  pixel->g = static_cast<uint16_t>((pixel->g & 0xFF) << 8);
  pixel->b = static_cast<uint16_t>((pixel->b & 0xFF) << 8);
}

bool PsdReader::CompositeLayers(const LayerSet& set, BitmapStorage* storage,
                                const LoadContext& context) {
  const int width = header.columns > 0 ? header.columns : 0;
  const int height = header.rows > 0 ? header.rows : 0;

  if (header.mode == kModeIndexed) {
    // The set is the merged-image record: its first plane holds the index
    // rows of the whole document.
    if (set.count < 1) return true;
    if (set.file != nullptr) return WriteIndexBands(set, storage, width, height);
    if (set.records[0].planes == nullptr) return true;
    // Rows without columns hold no samples: the plane's row table then has a
    // single empty entry, not one per row.
    RowTable indexes = set.records[0].planes[0];
    for (int y = 0; y < height; ++y) {
      storage->WriteRowIndexes(0, y, width, width > 0 ? indexes[y] : nullptr);
    }
    return true;
  }
  if (header.mode != kModeGrayscale && header.mode != kModeRgb) return true;

  OwnedArray<BMM_Color_64> row;
  if (!row.Allocate(width > 0 ? width : 1)) return false;
  // Located rows are decoded band by band; held planes are walked per pixel
  // when asked.
  if (set.file != nullptr || !context.PerPixelWalk())
    return CompositeBands(set, storage, row.Get(), width, height, context.WideLanes());
  for (int y = 0; y < height; ++y) {
    storage->ReadRowPixels(0, y, width, row.Get());
    for (int x = 0; x < width; ++x) CompositePixel(set, &row[x], x, y);
    storage->WriteRowPixels(0, y, width, row.Get());
  }
  return true;
}

bool PsdReader::WriteIndexBands(const LayerSet& set, BitmapStorage* storage, int width,
                                int height) {
  if (width == 0) {
    for (int y = 0; y < height; ++y) storage->WriteRowIndexes(0, y, 0, nullptr);
    return true;
  }
  // As many index rows as fit a few hundred kilobytes (and a thousand at
  // most, for the slack each row carries).
  const int bandRows = BandRowsFor(static_cast<size_t>(width), size_t{1} << 18, 1024, height);
  const size_t stride = static_cast<size_t>(width) + kPackBitsSlack;
  OwnedArray<uint8_t> band;
  if (!band.Allocate(static_cast<size_t>(bandRows) * stride)) return false;
  BandDecoder decoder(set.file, set);
  bool ok = true;
  for (int y0 = 0; y0 < height && ok; y0 += bandRows) {
    const int y1 = height - y0 < bandRows ? height : y0 + bandRows;
    ChannelView view = {};
    ok = decoder.Fetch(set.records[0], 0, y0, y1, 0, width, band.Get(), stride, &view);
    for (int y = y0; y < y1 && ok; ++y)
      storage->WriteRowIndexes(0, y, width, const_cast<uint8_t*>(view.Row(y)));
  }
  return ok && decoder.CheckUndecoded(set);
}
