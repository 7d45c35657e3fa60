#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// A rule for naming the pieces an edit cuts off a clip: `name`, `zeros` zero characters, a
// number counting up from `number` (one sequence for every clip that refers to the rule), then
// `suffix`. Clips refer to a rule by its key in the session's `auto_names`.
struct AutoName {
  std::string name;
  std::uint64_t number = 0;
  std::uint64_t zeros = 0;
  std::string suffix;
  std::uint64_t id = 0;  // the rule's own random non-zero identifier; 0 when a document gave none
  friend bool operator==(const AutoName&, const AutoName&) = default;
};

// Keyed by an identifier from the session's counter, in ascending order.
using AutoNames = std::map<std::uint64_t, AutoName>;

void write_json(JsonWriter& out, const AutoName& rule);
bool read_json(JsonReader& in, AutoName& rule);

}  // namespace tessaphon::tssn
