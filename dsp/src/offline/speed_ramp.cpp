#include <algorithm>
#include <cmath>

#include "tessaphon/dsp/offline/time_stretch.hpp"
#include "tessaphon/dsp/resample.hpp"

namespace tessaphon::dsp {

void speed_ramp_channel(std::span<const float> input, std::int64_t last_index,
                        const SpeedRampShape& shape, double half_width,
                        std::span<const float> table, std::span<float> out) {
  const auto own = static_cast<std::int64_t>(input.size());
  const auto entries = static_cast<std::int64_t>(table.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double b = static_cast<double>(i) / shape.length;
    double curve = 0.0, gone = 0.0;
    if (shape.speed_up) {
      const double r = 1.0 - b;
      curve = 1.0 - 0.5 * (3.0 * r - r * r * r);
      gone = r * r;
    } else {
      curve = 0.5 * (3.0 * b - b * b * b);
      gone = b * b;
    }
    const double x = curve * shape.span + shape.offset;
    const double first = std::ceil(x - half_width), last = std::floor(x + half_width);
    float sum = 0.0f;
    if (std::isfinite(first) && std::isfinite(last)) {
      for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last); ++k) {
        const std::int64_t index = std::clamp<std::int64_t>(k, 0, last_index);
        if (index >= own) continue;
        const double u = std::abs(x - static_cast<double>(k)) * 512.0;
        const auto j = static_cast<std::int64_t>(u);
        float coeff = 0.0f;
        if (j < entries - 1)
          coeff =
              table[j] + (table[j + 1] - table[j]) * static_cast<float>(u - static_cast<double>(j));
        else if (j == entries - 1)
          coeff = table[j];
        sum += coeff * input[static_cast<std::size_t>(index)];
      }
    }
    if (shape.fade) sum *= static_cast<float>(1.0 - gone);
    out[i] = sum;
  }
}

std::vector<std::vector<float>> speed_ramp(std::span<const std::vector<float>> channels,
                                           bool speed_up, bool extend, bool fades) {
  std::size_t longest = 0;
  for (const auto& c : channels) longest = std::max(longest, c.size());
  const double len = static_cast<double>(longest);
  SpeedRampShape shape;
  shape.speed_up = speed_up;
  shape.fade = fades;
  if (extend) {
    shape.length = std::round(1.5 * len);
    shape.span = len;
  } else {
    shape.length = len;
    shape.span = 2.0 * len / 3.0;
    shape.offset = speed_up ? len - shape.span : 0.0;
  }
  const auto count = static_cast<std::size_t>(
      std::min<double>(shape.length, static_cast<double>(kMaxOfflineLength)));
  const SincTable table = make_sinc_table(0.97);
  const std::int64_t last_index = std::max<std::int64_t>(static_cast<std::int64_t>(longest) - 1, 0);
  std::vector<std::vector<float>> out;
  out.reserve(channels.size());
  for (const auto& c : channels) {
    out.emplace_back(count);
    speed_ramp_channel(c, last_index, shape, table.half_width, table.values, out.back());
  }
  return out;
}

}  // namespace tessaphon::dsp
