#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace tessaphon::time {

// The error of the time library. `text()` is the sentence callers pass on.
struct TimeError {
  // A text that does not read as the expected form; `kind` names the form ("timecode",
  // "Bars|Beats", ...).
  struct Parse {
    std::string text;
    std::string kind;
    friend bool operator==(const Parse&, const Parse&) = default;
  };
  struct InvalidSampleRate {
    std::uint32_t rate = 0;
    friend bool operator==(const InvalidSampleRate&, const InvalidSampleRate&) = default;
  };
  struct InvalidTempo {
    double bpm = 0.0;
    friend bool operator==(const InvalidTempo&, const InvalidTempo&) = default;
  };
  struct InvalidMeter {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    friend bool operator==(const InvalidMeter&, const InvalidMeter&) = default;
  };

  std::variant<Parse, InvalidSampleRate, InvalidTempo, InvalidMeter> value;

  std::string text() const;
  friend bool operator==(const TimeError&, const TimeError&) = default;
};

// A float as the shortest decimal text that reads back to it, never with an exponent or a
// trailing ".0"; "NaN", "inf" and "-inf" for the values that are not finite.
std::string shortest_decimal(double value);

}  // namespace tessaphon::time
