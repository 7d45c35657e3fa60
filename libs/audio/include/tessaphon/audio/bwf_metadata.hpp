#pragma once
#include <cstdint>
#include <string>

namespace tessaphon::audio {

// The Broadcast Wave texts and time reference of a WAV file (its bext chunk).
struct BwfMetadata {
  std::string description;
  std::string originator;
  std::string originator_reference;
  std::string origination_date;
  std::string origination_time;
  std::uint64_t time_reference = 0;  // samples since midnight
  friend bool operator==(const BwfMetadata&, const BwfMetadata&) = default;
};

}  // namespace tessaphon::audio
