#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::dsp {
namespace {

std::string printed(const char* format, double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, value);
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::string shortest(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string format_param_value(const ParamInfo& param, float raw) {
  const float value = clamp_param_value(param, raw);
  switch (param.unit) {
    case ParamUnit::Plain: return printed("%.2f", value);
    case ParamUnit::Decibels: return value <= -95.9f ? "-inf dB" : printed("%.1f dB", value);
    case ParamUnit::Hertz: return value < 1000.0f ? printed("%.1f Hz", value) : printed("%.2f kHz", value / 1000.0);
    case ParamUnit::Milliseconds: return printed("%.1f ms", value);
    case ParamUnit::Percent: return printed("%.0f%%", value);
    case ParamUnit::Ratio: return printed("%.1f:1", value);
    case ParamUnit::Semitones: return printed("%.0f st", value);
    case ParamUnit::Cents: return printed("%.0f ct", value);
    case ParamUnit::Seconds: return printed("%.2f s", value);
    case ParamUnit::Toggle: return value >= 0.5f ? "On" : "Off";
    case ParamUnit::Choice: {
      const double whole = std::trunc(double{value});
      const std::size_t index = whole > 0.0 ? static_cast<std::size_t>(whole) : 0;
      if (index < param.choices.size()) return std::string(param.choices[index]);
      return shortest(value);
    }
  }
  return shortest(value);
}

}  // namespace tessaphon::dsp
