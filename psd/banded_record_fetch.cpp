// The channels of a record over the rows of one band: fetched from held
// planes, or decoded into the band's slots.
#include "psd/banded_record_fetch.h"

namespace {

// One channel of a record over rows [y0, y1) and canvas columns [begin,
// end): a view into its plane, or its rows decoded into `slot`.
bool FetchChannel(BandSlots& band, const LayerRecord& record, int channel, int64_t y0, int64_t y1,
                  int begin, int end, Slot slot, ChannelView* view) {
  if (!band.decoder.Held()) {
    *view = PlaneView(record, channel);
    return true;
  }
  return band.decoder->Fetch(record, channel, y0, y1, begin, end, band.slots[slot].Get(), band.stride,
                             view);
}

}  // namespace

bool FetchTransparency(BandSlots& band, const LayerRecord& record, const RecordPlan& plan,
                       int64_t first, int64_t end, Slot slot, ChannelView* view) {
  return FetchChannel(band, record, record.transparencyChannel, first, end, plan.spanBegin,
                      plan.spanEnd, slot, view);
}

bool FetchRecord(BandSlots& band, int width, const LayerRecord& record, const RecordPlan& plan,
                 int64_t first, int64_t end, RecordViews* views) {
  const int channels[3] = {record.redChannel, record.greenChannel, record.blueChannel};
  for (int c = 0; c < 3; ++c) {
    // A gray document's one channel serves all three.
    if (c > 0 && channels[c] == channels[c - 1]) {
      views->color[c] = views->color[c - 1];
      continue;
    }
    if (!FetchChannel(band, record, channels[c], first, end, plan.spanBegin, plan.spanEnd,
                      static_cast<Slot>(kSlotRed + c), &views->color[c]))
      return false;
  }
  views->hasTransparency = record.transparencyChannel != -1;
  if (views->hasTransparency &&
      !FetchTransparency(band, record, plan, first, end,
                         plan.feedsClipping ? kSlotBase : kSlotTransparency, &views->transparency))
    return false;
  if (plan.feedsClipping) band.base = views->transparency;
  // The mask's rows and columns that the pass samples.
  views->hasMask = false;
  if (plan.maskSampled) {
    const int64_t maskFirst = plan.maskTop > first ? plan.maskTop : first;
    const int64_t maskEnd = plan.maskBottom < end ? plan.maskBottom : end;
    const int begin = ClampColumn(plan.maskLeft, width);
    const int stop = ClampColumn(plan.maskRight, width);
    if (maskFirst < maskEnd && begin < stop) {
      views->hasMask = true;
      if (!FetchChannel(band, record, record.userMaskChannel, maskFirst, maskEnd, begin, stop,
                        kSlotMask, &views->mask))
        return false;
    }
  }
  return true;
}
