#include "svg_units.hpp"

#include <charconv>
#include <cmath>
#include <numbers>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::svg {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

std::optional<float> read_number(std::string_view& text) {
  while (!text.empty() && is_separator(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::optional<float> parse_length(std::string_view text, float percent_of) {
  text = base::trim_unicode_whitespace(text);
  auto value = read_number(text);
  if (!value) return std::nullopt;
  if (text.empty() || text == "px") return value;
  if (text == "%") return *value / 100.0f * percent_of;
  if (text == "pt") return *value * 4.0f / 3.0f;
  if (text == "in") return *value * 96.0f;
  if (text == "mm") return *value * 96.0f / 25.4f;
  if (text == "cm") return *value * 96.0f / 2.54f;
  if (text == "em") return *value * 16.0f;
  return std::nullopt;
}

std::optional<std::vector<float>> parse_number_list(std::string_view text) {
  std::vector<float> numbers;
  for (;;) {
    while (!text.empty() && is_separator(text.front())) text.remove_prefix(1);
    if (text.empty()) return numbers;
    auto value = read_number(text);
    if (!value) return std::nullopt;
    numbers.push_back(*value);
  }
}

std::optional<Transform> parse_transform(std::string_view text) {
  Transform result;
  for (;;) {
    while (!text.empty() && is_separator(text.front())) text.remove_prefix(1);
    if (text.empty()) return result;
    const auto open = text.find('(');
    const auto close = text.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
      return std::nullopt;
    const std::string_view name = base::trim_unicode_whitespace(text.substr(0, open));
    auto args = parse_number_list(text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
    if (!args) return std::nullopt;
    const auto& v = *args;
    Transform step;
    const float kRadians = std::numbers::pi_v<float> / 180.0f;
    if (name == "matrix" && v.size() == 6) {
      step = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (v.size() == 1 || v.size() == 2)) {
      step = {1, 0, 0, 1, v[0], v.size() == 2 ? v[1] : 0};
    } else if (name == "scale" && (v.size() == 1 || v.size() == 2)) {
      step = scale_transform(v[0], v.size() == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (v.size() == 1 || v.size() == 3)) {
      const float c = std::cos(v[0] * kRadians), s = std::sin(v[0] * kRadians);
      step = {c, s, -s, c, 0, 0};
      if (v.size() == 3)
        step = concat(concat(Transform{1, 0, 0, 1, v[1], v[2]}, step), Transform{1, 0, 0, 1, -v[1], -v[2]});
    } else if (name == "skewX" && v.size() == 1) {
      step = {1, 0, std::tan(v[0] * kRadians), 1, 0, 0};
    } else if (name == "skewY" && v.size() == 1) {
      step = {1, std::tan(v[0] * kRadians), 0, 1, 0, 0};
    } else {
      return std::nullopt;
    }
    result = concat(result, step);
  }
}

}  // namespace tessaphon::svg
