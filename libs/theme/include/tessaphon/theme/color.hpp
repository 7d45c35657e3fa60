#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaphon::theme {

// One sRGB colour packed in a word: red in the lowest byte, then green, blue and alpha in the
// highest byte. Alpha is straight, not premultiplied.
using Rgba8 = std::uint32_t;

constexpr Rgba8 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return Rgba8{r} | (Rgba8{g} << 8) | (Rgba8{b} << 16) | (Rgba8{a} << 24);
}
constexpr std::uint8_t red_of(Rgba8 c) {
  return static_cast<std::uint8_t>(c);
}
constexpr std::uint8_t green_of(Rgba8 c) {
  return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t blue_of(Rgba8 c) {
  return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t alpha_of(Rgba8 c) {
  return static_cast<std::uint8_t>(c >> 24);
}
constexpr Rgba8 with_alpha(Rgba8 c, std::uint8_t a) {
  return (c & 0x00ffffffu) | (Rgba8{a} << 24);
}

constexpr Rgba8 kOpaqueBlack = 0xff000000u;
constexpr Rgba8 kOpaqueWhite = 0xffffffffu;

struct Oklab {
  double l = 0.0;
  double a = 0.0;
  double b = 0.0;
  friend bool operator==(const Oklab&, const Oklab&) = default;
};

// Polar OKLab: chroma `c` of 0 or more and hue `h` in degrees.
struct Oklch {
  double l = 0.0;
  double c = 0.0;
  double h = 0.0;
  friend bool operator==(const Oklch&, const Oklch&) = default;
};

// "#rrggbb" or "#rrggbbaa", hexadecimal digits in any case; nothing for any other text.
std::optional<Rgba8> parse_hex_color(std::string_view text);

// The colour's OKLab value; alpha takes no part.
Oklab srgb_to_oklab(Rgba8 color);

// Lightness limited to 0..1 and chroma cut by bisection until the colour lies in sRGB.
Oklch fit_oklch_to_gamut(Oklch color);

// Always opaque; the colour is fitted into the gamut first.
Rgba8 oklch_to_srgb(Oklch color);

// Chroma and hue of an OKLab value; below a chroma of 1e-6 the colour counts as grey with hue 0.
Oklch oklab_to_oklch(Oklab color);

// Relative luminance of the red, green and blue channels.
double relative_luminance(Rgba8 color);

// Contrast ratio of two colours, 1 to 21; alpha takes no part.
double contrast_ratio(Rgba8 first, Rgba8 second);

// `top` composited over `backdrop` with the top's alpha; the result keeps the backdrop's alpha.
Rgba8 flatten_over(Rgba8 top, Rgba8 backdrop);

// The opaque colour a fraction `t` of the way from `from` to `to`, mixed in OKLab.
Rgba8 mix_oklab(Rgba8 from, Rgba8 to, double t);

// `color` itself when it reaches `target` against `backdrop`; else the same chroma, hue and alpha
// with the lightness moved just far enough toward black or white, or black or white themselves
// when no lightness reaches the target.
Rgba8 ensure_contrast(Rgba8 color, Rgba8 backdrop, double target);

// A colour channel from a value nominally in 0..1.
std::uint8_t unit_to_channel(double value);

}  // namespace tessaphon::theme
