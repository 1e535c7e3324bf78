// RGBtoHSV and HSVtoRGB: an exactly inverse pair over every colour, with a
// hue that is an angle, so that components exchanged between two colours
// make the colour one would expect.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/core.h"

namespace {

DWORD Rgb(int r, int g, int b) {
  return static_cast<DWORD>(r) | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16);
}

struct Hsv {
  int h, s, v;
};
Hsv ToHsv(DWORD rgb) {
  Hsv out{-1, -1, -1};
  RGBtoHSV(rgb, &out.h, &out.s, &out.v);
  return out;
}

int SixthOfCircle() { return ToHsv(Rgb(255, 255, 0)).h; }  // yellow

TEST(Hsv, EveryColourComesBackExactly) {
  uint32_t mismatches = 0;
  DWORD first = 0xFFFFFFFF;
  for (DWORD rgb = 0; rgb < (1u << 24); ++rgb) {
    int h, s, v;
    RGBtoHSV(rgb, &h, &s, &v);
    if (HSVtoRGB(h, s, v) != rgb) {
      if (!mismatches) first = rgb;
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0u) << "first colour not given back: 0x" << std::hex << first;
  // The high byte of the colour word is not part of the colour.
  EXPECT_EQ(ToHsv(0xFF000000u | Rgb(10, 20, 30)).h, ToHsv(Rgb(10, 20, 30)).h);
}

TEST(Hsv, HueIsAnAngleAroundTheWheel) {
  const int sixth = SixthOfCircle();
  ASSERT_GT(sixth, 0);
  struct Corner {
    DWORD rgb;
    int sixths;
  };
  const Corner corners[] = {{Rgb(255, 0, 0), 0},   {Rgb(255, 255, 0), 1}, {Rgb(0, 255, 0), 2},
                            {Rgb(0, 255, 255), 3}, {Rgb(0, 0, 255), 4},   {Rgb(255, 0, 255), 5}};
  for (const Corner& c : corners) EXPECT_EQ(ToHsv(c.rgb).h, c.sixths * sixth) << std::hex << c.rgb;

  // Hue is the colour's direction alone, whatever its saturation and value.
  for (DWORD rgb : {Rgb(100, 100, 0), Rgb(200, 200, 100), Rgb(3, 3, 1)})
    EXPECT_EQ(ToHsv(rgb).h, sixth) << std::hex << rgb;
  for (DWORD rgb : {Rgb(200, 100, 0), Rgb(100, 50, 0), Rgb(255, 153, 51)})
    EXPECT_EQ(ToHsv(rgb).h, sixth / 2) << std::hex << rgb;
  EXPECT_EQ(ToHsv(Rgb(128, 128, 128)).s, 0);
  EXPECT_EQ(ToHsv(Rgb(128, 128, 128)).v, 128);

  // Once around the rim of the wheel, the hue only grows and stays within one circle.
  int previous = -1;
  for (int step = 0; step < 6 * 255; ++step) {
    const int sector = step / 255, t = step % 255;
    const int up = t, down = 255 - t;
    const int rim[6][3] = {{255, up, 0}, {down, 255, 0}, {0, 255, up},
                           {0, down, 255}, {up, 0, 255}, {255, 0, down}};
    const int h = ToHsv(Rgb(rim[sector][0], rim[sector][1], rim[sector][2])).h;
    EXPECT_GT(h, previous) << "step " << step;
    EXPECT_LT(h, 6 * sixth);
    previous = h;
  }

  // Hues a whole turn apart are one colour.
  const Hsv orange = ToHsv(Rgb(230, 120, 40));
  const DWORD back = HSVtoRGB(orange.h, orange.s, orange.v);
  EXPECT_EQ(HSVtoRGB(orange.h + 6 * sixth, orange.s, orange.v), back);
  EXPECT_EQ(HSVtoRGB(orange.h - 6 * sixth, orange.s, orange.v), back);
}

TEST(Hsv, ExchangedComponentsMakeTheExpectedColour) {
  struct Exchange {
    const char* what;
    DWORD hueFrom, restFrom;  // hue of the first, saturation and value of the second
    DWORD expected;
  };
  const Exchange exchanges[] = {
      {"green hue, dull red's saturation and value", Rgb(0, 255, 0), Rgb(100, 50, 50),
       Rgb(50, 100, 50)},
      {"blue hue, red's saturation and value", Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 0, 255)},
      {"any hue on a gray stays gray", Rgb(10, 200, 30), Rgb(77, 77, 77), Rgb(77, 77, 77)},
      {"cyan hue, dark yellow's saturation and value", Rgb(0, 128, 128), Rgb(128, 128, 0),
       Rgb(0, 128, 128)},
  };
  for (const Exchange& e : exchanges) {
    const Hsv a = ToHsv(e.hueFrom), b = ToHsv(e.restFrom);
    EXPECT_EQ(HSVtoRGB(a.h, b.s, b.v), e.expected) << e.what;
  }
  // The value alone scales the colour; saturation alone moves it toward gray.
  const Hsv bright = ToHsv(Rgb(200, 100, 0));
  EXPECT_EQ(HSVtoRGB(bright.h, bright.s, 100), Rgb(100, 50, 0));
  EXPECT_EQ(HSVtoRGB(bright.h, ToHsv(Rgb(200, 100, 100)).s, bright.v), Rgb(200, 150, 100));
}

}  // namespace
