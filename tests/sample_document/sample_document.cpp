#include "sample_document.h"

#include <cmath>

namespace {

using psdw::Channel;
using psdw::Layer;
using psdw::Plane;

// A plane of the rectangle's size whose sample is `value(row, column)`, in
// document coordinates.
template <typename Fn>
Plane Painted(int top, int left, int bottom, int right, Fn value) {
  Plane plane(static_cast<size_t>(bottom - top), psdw::Bytes(static_cast<size_t>(right - left)));
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      plane[static_cast<size_t>(y - top)][static_cast<size_t>(x - left)] =
          static_cast<uint8_t>(value(y, x));
  return plane;
}

Channel MakeChannel(int16_t id, Plane samples) {
  Channel channel;
  channel.id = id;
  channel.compression = psdw::kRle;
  channel.samples = std::move(samples);
  return channel;
}

Layer MakeLayer(const char* name, const char* key, int top, int left, int bottom, int right) {
  Layer layer;
  layer.top = top;
  layer.left = left;
  layer.bottom = bottom;
  layer.right = right;
  layer.name = name;
  for (int i = 0; i < 4; ++i) layer.blendKey[static_cast<size_t>(i)] = key[i];
  return layer;
}

// Colour planes from a function answering red, green or blue by channel.
template <typename Fn>
void Paint(Layer* layer, Fn colour) {
  for (int16_t c = 0; c < 3; ++c)
    layer->channels.push_back(MakeChannel(
        c, Painted(layer->top, layer->left, layer->bottom, layer->right,
                   [&](int y, int x) { return colour(c, y, x); })));
}

// 255 inside a circle, falling to 0 over a soft edge.
int Disc(double y, double x, double cy, double cx, double radius) {
  const double distance = std::sqrt((y - cy) * (y - cy) + (x - cx) * (x - cx));
  const double edge = 6.0;
  if (distance <= radius - edge) return 255;
  if (distance >= radius) return 0;
  return static_cast<int>(255.0 * (radius - distance) / edge);
}

}  // namespace

psdw::Document SampleDocument() {
  const int rows = kSampleRows;
  const int columns = kSampleColumns;

  // 0: a background of two gradients.
  Layer background = MakeLayer("Background", "norm", 0, 0, rows, columns);
  Paint(&background, [&](int c, int y, int x) {
    return c == 0 ? x * 255 / (columns - 1) : c == 1 ? y * 255 / (rows - 1) : 160;
  });

  // 1: an orange disc with a soft edge, multiplied onto the background.
  Layer disc = MakeLayer("Disc", "mul ", 16, 24, 176, 184);
  disc.channels.push_back(MakeChannel(-1, Painted(16, 24, 176, 184, [](int y, int x) {
    return Disc(y, x, 96, 104, 78);
  })));
  Paint(&disc, [](int c, int, int) { return c == 0 ? 250 : c == 1 ? 150 : 60; });

  // 2: diagonal stripes clipped to the disc, overlaid at part opacity.
  Layer stripes = MakeLayer("Stripes", "over", 0, 0, rows, columns);
  stripes.clipping = 1;
  stripes.opacity = 200;
  Paint(&stripes, [](int c, int y, int x) {
    const bool light = ((x + y) / 12) % 2 == 0;
    if (light) return c == 2 ? 90 : 240;
    return c == 2 ? 200 : 40;
  });

  // 3: a blue glow, screened, faded out towards its left by a user mask.
  Layer glow = MakeLayer("Glow", "scrn", 88, 112, 184, 248);
  psdw::MaskBlock mask;
  mask.top = 88;
  mask.left = 112;
  mask.bottom = 184;
  mask.right = 248;
  mask.defaultColor = 0;
  glow.mask = mask;
  Paint(&glow, [](int c, int, int) { return c == 0 ? 30 : c == 1 ? 120 : 250; });
  glow.channels.push_back(
      MakeChannel(-2, Painted(88, 112, 184, 248, [](int, int x) { return (x - 112) * 255 / 135; })));

  // 4: a square that shows the difference of what lies below.
  Layer square = MakeLayer("Difference", "diff", 24, 176, 80, 232);
  Paint(&square, [](int c, int, int) { return c == 0 ? 255 : c == 1 ? 255 : 64; });

  // The merged image stays black: the reader builds the picture from the layers.
  psdw::Document document = psdw::LayeredRgb(rows, columns, {background, disc, stripes, glow, square});
  document.merged.compression = psdw::kRle;
  return document;
}
