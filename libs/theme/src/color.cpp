#include "tessaphon/theme/color.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tessaphon::theme {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kGamutLow = -0.000001;
constexpr double kGamutHigh = 1.000001;
constexpr int kGamutRounds = 40;
constexpr int kContrastRounds = 40;
constexpr double kGreyChroma = 1e-6;

struct Linear {
  double r, g, b;
};

double decode_formula(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Contrast repair decodes channels thousands of times per derivation; the 256 results are
// computed once by the same formula, so the table changes no value.
double decode_channel(std::uint8_t channel) {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> values{};
    for (int c = 0; c < 256; ++c) values[static_cast<std::size_t>(c)] = decode_formula(c);
    return values;
  }();
  return table[channel];
}

double encode_channel(double v) {
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 0.4166666666666667) - 0.055;
}

// The hue's direction, computed once per colour: the gamut bisection tests up to 41 chromas of
// one hue.
struct HueDirection {
  double cos, sin;
};

HueDirection direction_of(double h) {
  return {std::cos(h * kDegreesToRadians), std::sin(h * kDegreesToRadians)};
}

Linear linear_of_oklch(double l, double c, HueDirection hue) {
  const double a = c * hue.cos;
  const double b = c * hue.sin;
  const double lp = l + 0.3963377773761749 * a + 0.2158037573099136 * b;
  const double mp = l - 0.1055613458156586 * a - 0.0638541728258133 * b;
  const double sp = l - 0.0894841775298119 * a - 1.2914855480194092 * b;
  const double lc = lp * lp * lp;
  const double mc = mp * mp * mp;
  const double sc = sp * sp * sp;
  return {4.076741636075958 * lc - 3.307711539258063 * mc + 0.2309699031821043 * sc,
          -1.2684379732850315 * lc + 2.609757349287688 * mc - 0.341319376002657 * sc,
          -0.0041960761386756 * lc - 0.7034186179359363 * mc + 1.7076146940746117 * sc};
}

// NaN fails both comparisons, so a channel that is not a number is out of gamut.
bool in_unit_range(double v) {
  return v >= kGamutLow && v <= kGamutHigh;
}

bool in_gamut(double l, double c, HueDirection hue) {
  const Linear rgb = linear_of_oklch(l, c, hue);
  return in_unit_range(rgb.r) && in_unit_range(rgb.g) && in_unit_range(rgb.b);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Rgba8 with_rgb(Rgba8 color, std::uint8_t v) {
  return rgba(v, v, v, alpha_of(color));
}

}  // namespace

std::uint8_t unit_to_channel(double value) {
  const double limited = std::clamp(value, 0.0, 1.0);
  const double scaled = std::clamp(std::round(limited * 255.0), 0.0, 255.0);
  return static_cast<std::uint8_t>(scaled);
}

std::optional<Rgba8> parse_hex_color(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  const std::string_view digits = text.substr(1);
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  std::uint8_t channels[4] = {0, 0, 0, 255};
  for (std::size_t pair = 0; pair < digits.size() / 2; ++pair) {
    const int high = hex_digit(digits[2 * pair]);
    const int low = hex_digit(digits[2 * pair + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[pair] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return rgba(channels[0], channels[1], channels[2], channels[3]);
}

Oklab srgb_to_oklab(Rgba8 color) {
  const double r = decode_channel(red_of(color));
  const double g = decode_channel(green_of(color));
  const double b = decode_channel(blue_of(color));
  const double l =
      std::cbrt(0.4122214694707629 * r + 0.5363325372617349 * g + 0.0514459932675022 * b);
  const double m =
      std::cbrt(0.2119034958178251 * r + 0.6806995506452344 * g + 0.1073969535369406 * b);
  const double s =
      std::cbrt(0.0883024591900564 * r + 0.2817188391361215 * g + 0.6299787016738222 * b);
  return {0.210454268309314 * l + 0.7936177747023054 * m - 0.0040720430116193 * s,
          1.9779985324311684 * l - 2.42859224204858 * m + 0.450593709617411 * s,
          0.0259040424655478 * l + 0.7827717124575296 * m - 0.8086757549230774 * s};
}

namespace {

// The fitted lightness and chroma; the hue is unchanged.
Oklch fit_with(Oklch color, HueDirection hue) {
  const double l = std::clamp(color.l, 0.0, 1.0);
  const double c = color.c > 0.0 ? color.c : 0.0;
  if (in_gamut(l, c, hue)) return {l, c, color.h};
  double low = 0.0;
  double high = c;
  for (int round = 0; round < kGamutRounds; ++round) {
    const double mid = (low + high) * 0.5;
    if (in_gamut(l, mid, hue)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return {l, low, color.h};
}

}  // namespace

Oklch fit_oklch_to_gamut(Oklch color) {
  return fit_with(color, direction_of(color.h));
}

Rgba8 oklch_to_srgb(Oklch color) {
  const HueDirection hue = direction_of(color.h);
  const Oklch fitted = fit_with(color, hue);
  const Linear rgb = linear_of_oklch(fitted.l, fitted.c, hue);
  return rgba(unit_to_channel(encode_channel(rgb.r)), unit_to_channel(encode_channel(rgb.g)),
              unit_to_channel(encode_channel(rgb.b)), 255);
}

Oklch oklab_to_oklch(Oklab color) {
  const double c = std::hypot(color.a, color.b);
  if (!(c >= kGreyChroma)) return {color.l, 0.0, 0.0};
  double h = std::fmod(std::atan2(color.b, color.a) * kRadiansToDegrees, 360.0);
  if (h < 0.0) h += 360.0;
  return {color.l, c, h};
}

double relative_luminance(Rgba8 color) {
  return 0.2126 * decode_channel(red_of(color)) + 0.7152 * decode_channel(green_of(color)) +
         0.0722 * decode_channel(blue_of(color));
}

double contrast_ratio(Rgba8 first, Rgba8 second) {
  const double y1 = relative_luminance(first);
  const double y2 = relative_luminance(second);
  return (std::max(y1, y2) + 0.05) / (std::min(y1, y2) + 0.05);
}

Rgba8 flatten_over(Rgba8 top, Rgba8 backdrop) {
  const double f = alpha_of(top) / 255.0;
  const auto blend = [f](std::uint8_t under, std::uint8_t over) {
    const double v = std::round(under * (1.0 - f) + over * f);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  return rgba(blend(red_of(backdrop), red_of(top)), blend(green_of(backdrop), green_of(top)),
              blend(blue_of(backdrop), blue_of(top)), alpha_of(backdrop));
}

Rgba8 mix_oklab(Rgba8 from, Rgba8 to, double t) {
  const Oklab x = srgb_to_oklab(from);
  const Oklab y = srgb_to_oklab(to);
  const Oklab mixed{x.l + t * (y.l - x.l), x.a + (y.a - x.a) * t, x.b + (y.b - x.b) * t};
  return oklch_to_srgb(oklab_to_oklch(mixed));
}

namespace {

Rgba8 repair_lightness(Rgba8 color, Rgba8 backdrop, double target);

// Settling references and validating a theme derive nearly the same palette several times, and
// each derivation repeats the same repairs; a repair is a pure function of its three inputs, so
// each thread remembers its recent ones in a small fixed table.
struct RememberedRepair {
  Rgba8 color = 0;
  Rgba8 backdrop = 0;
  double target = -1.0;
  Rgba8 result = 0;
};

constexpr std::size_t kRememberedRepairs = 1024;

}  // namespace

Rgba8 ensure_contrast(Rgba8 color, Rgba8 backdrop, double target) {
  if (contrast_ratio(color, backdrop) >= target) return color;
  thread_local std::array<RememberedRepair, kRememberedRepairs> remembered{};
  std::uint64_t target_bits;
  std::memcpy(&target_bits, &target, sizeof target_bits);
  const std::uint64_t key =
      ((std::uint64_t{color} << 32) | backdrop) ^ (target_bits * 0xff51afd7ed558ccdull);
  RememberedRepair& slot = remembered[(key * 0x9e3779b97f4a7c15ull) >> 54];
  if (slot.color == color && slot.backdrop == backdrop && slot.target == target) return slot.result;
  const Rgba8 result = repair_lightness(color, backdrop, target);
  slot = {color, backdrop, target, result};
  return result;
}

namespace {

Rgba8 repair_lightness(Rgba8 color, Rgba8 backdrop, double target) {
  const Oklch start = oklab_to_oklch(srgb_to_oklab(color));
  const Rgba8 black = with_rgb(color, 0);
  const Rgba8 white = with_rgb(color, 255);
  const double black_ratio = contrast_ratio(black, backdrop);
  const double white_ratio = contrast_ratio(white, backdrop);
  const bool black_passes = black_ratio >= target;
  const bool white_passes = white_ratio >= target;
  double end = 0.0;
  if (black_passes && white_passes) {
    end = start.l >= srgb_to_oklab(backdrop).l ? 1.0 : 0.0;
  } else if (black_passes) {
    end = 0.0;
  } else if (white_passes) {
    end = 1.0;
  } else {
    return white_ratio >= black_ratio ? white : black;
  }
  const std::uint8_t alpha = alpha_of(color);
  double near = start.l;
  double far = end;
  for (int round = 0; round < kContrastRounds; ++round) {
    const double mid = (near + far) * 0.5;
    const Rgba8 candidate = with_alpha(oklch_to_srgb({mid, start.c, start.h}), alpha);
    if (contrast_ratio(candidate, backdrop) >= target) {
      far = mid;
    } else {
      near = mid;
    }
  }
  return with_alpha(oklch_to_srgb({far, start.c, start.h}), alpha);
}

}  // namespace

}  // namespace tessaphon::theme
