/*
 * Draws a curve into a white RGB raster of 620 by 624 pixels, using filled boxes and single dots.
 * Across and Up turn levels into pixel positions, and Canvas drops whatever falls outside the
 * raster. PlotCurve paints in layers, from grid and identity line through the curve to axes and
 * labels, so later layers cover earlier ones. The curve must hold 65,536 entries, since it is
 * indexed by each input level.
 */
#include "png/curve_plot.h"

#include <algorithm>

#include "png/glyphs.h"

namespace {

constexpr int kPlotSize = 512;  // pixels for 65,536 levels: 128 levels a pixel
constexpr int kLeft = 84, kTop = 48, kRight = 24, kBottom = 64;
constexpr int kScale = 2;       // of the font

struct Colour {
  uint8_t r, g, b;
};
constexpr Colour kInk{0, 0, 0}, kGrid{225, 225, 225}, kIdentity{170, 170, 170},
    kCurve{200, 40, 30};

class Canvas {
 public:
  Canvas(int width, int height) {
    raster.Allocate(width, height, 3, 8);
    std::fill(raster.samples.begin(), raster.samples.end(), 255);
  }
  void Dot(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) return;
    uint16_t* at = raster.Row(y) + 3 * x;
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
  }
  // Both corners are included and may come in either order.
  void Box(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Dot(x, y, c);
  }
  // Leaves out the gap after the last character: five characters take 5 * 6 * 2 - 2 = 58 pixels.
  int TextWidth(const std::string& text) const {
    return static_cast<int>(text.size()) * (kGlyphWidth + 1) * kScale - kScale;
  }
  void Text(int x, int y, const std::string& text) {
    for (const char c : text) {
      const uint8_t* rows = Glyph(c);
      for (int gy = 0; gy < kGlyphHeight; ++gy)
        for (int gx = 0; gx < kGlyphWidth; ++gx)
          if (rows[gy] & (0x10 >> gx))
            Box(x + gx * kScale, y + gy * kScale, x + gx * kScale + kScale - 1,
                y + gy * kScale + kScale - 1, kInk);
      x += (kGlyphWidth + 1) * kScale;
    }
  }
  Raster raster;
};

// The canvas position of a level along either axis.
int Across(int level) { return kLeft + level * (kPlotSize - 1) / 65535; }
// Rows count downwards, so level 0 lands on row 559 and level 65535 on row 48. The product is at
// most 65535 * 511, which fits a 32-bit int.
int Up(int level) { return kTop + kPlotSize - 1 - level * (kPlotSize - 1) / 65535; }

}  // namespace

Raster PlotCurve(const std::vector<uint16_t>& curve, const std::string& title) {
  Canvas canvas(kLeft + kPlotSize + kRight, kTop + kPlotSize + kBottom);
  const int ticks[] = {0, 16384, 32768, 49152, 65535};
  for (const int level : ticks) {
    canvas.Box(Across(level), kTop, Across(level), kTop + kPlotSize - 1, kGrid);
    canvas.Box(kLeft, Up(level), kLeft + kPlotSize - 1, Up(level), kGrid);
  }
  // A step of 64 levels is about half a pixel, so the dots leave no gaps.
  for (int level = 0; level < 65536; level += 64) canvas.Dot(Across(level), Up(level), kIdentity);
  // Each column joins the curve's lowest and highest point over its levels
  // to the previous column's, so steep parts stay unbroken.
  int previous = Up(curve[0]);
  for (int x = 0; x < kPlotSize; ++x) {
    int low = previous, high = previous;
    // Each column takes 128 levels: column 3 covers 384 to 511.
    for (int level = x * 65536 / kPlotSize; level < (x + 1) * 65536 / kPlotSize; ++level) {
      const int y = Up(curve[static_cast<size_t>(level)]);
      low = std::min(low, y);
      high = std::max(high, y);
    }
    // One more pixel above and below makes a flat stretch three pixels thick.
    canvas.Box(kLeft + x, low - 1, kLeft + x, high + 1, kCurve);
    previous = Up(curve[static_cast<size_t>(std::min(65535, (x + 1) * 65536 / kPlotSize - 1))]);
  }
  canvas.Box(kLeft - 1, kTop, kLeft - 1, kTop + kPlotSize, kInk);                  // output axis
  canvas.Box(kLeft - 1, kTop + kPlotSize, kLeft + kPlotSize, kTop + kPlotSize, kInk);  // input axis
  const int glyph = kGlyphHeight * kScale;
  for (const int level : ticks) {
    const std::string label = std::to_string(level);
    canvas.Box(Across(level), kTop + kPlotSize, Across(level), kTop + kPlotSize + 5, kInk);
    canvas.Box(kLeft - 6, Up(level), kLeft - 1, Up(level), kInk);
    // Centred under its tick unless that comes too near the right edge: 65535 would start at
    // column 566 and is held at 560, which leaves two pixels free.
    const int x = std::min(Across(level) - canvas.TextWidth(label) / 2,
                           kLeft + kPlotSize + kRight - 2 - canvas.TextWidth(label));
    canvas.Text(x, kTop + kPlotSize + 10, label);
    // The top label is held at row 44, where centring on row 48 would give 41.
    canvas.Text(kLeft - 10 - canvas.TextWidth(label), std::max(kTop - 4, Up(level) - glyph / 2), label);
  }
  const std::string across = "INPUT LEVEL";
  canvas.Text(kLeft + (kPlotSize - canvas.TextWidth(across)) / 2, kTop + kPlotSize + 12 + glyph + 8,
              across);
  canvas.Text(4, 8, "OUTPUT");
  // Aligned to the right, so a longer title grows towards OUTPUT, which ends at column 73; a title
  // of 45 characters starts at 78 and still clears it.
  canvas.Text(kLeft + kPlotSize + kRight - 4 - canvas.TextWidth(title), 8, title);
  return canvas.raster;
}
