#include "tessaphon/time/time_error.hpp"

#include <charconv>
#include <cmath>

namespace tessaphon::time {

std::string shortest_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation without a precision is the shortest text that reads back to the same value.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string TimeError::text() const {
  struct Visitor {
    std::string operator()(const Parse& e) const {
      return "cannot parse `" + e.text + "` as a " + e.kind + " value";
    }
    std::string operator()(const InvalidSampleRate& e) const {
      return "invalid sample rate " + std::to_string(e.rate);
    }
    std::string operator()(const InvalidTempo& e) const {
      return "invalid tempo " + shortest_decimal(e.bpm);
    }
    std::string operator()(const InvalidMeter& e) const {
      return "invalid meter " + std::to_string(e.numerator) + "/" + std::to_string(e.denominator);
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace tessaphon::time
