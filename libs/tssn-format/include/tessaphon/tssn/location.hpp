#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/tssn/clip.hpp"

namespace tessaphon::tssn {

enum class LocationKind : std::uint8_t { Marker, Selection, None };
std::string_view to_text(LocationKind kind);

// A marker, a remembered selection or a numbered location without a time position.
struct MemoryLocation {
  std::uint64_t id = 0;
  std::uint32_t number = 0;
  std::string name;
  LocationKind kind = LocationKind::Marker;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string comments;
  std::optional<Rgb> color;
  std::uint8_t ruler = 1;  // marker ruler lane 1 to 5
  std::optional<std::uint64_t> track;
  friend bool operator==(const MemoryLocation&, const MemoryLocation&) = default;
};

// An edit and/or mix group of tracks.
struct Group {
  std::uint64_t id = 0;
  std::string name;
  char32_t letter = U'a';
  std::vector<std::uint64_t> members;
  bool edit = false;
  bool mix = false;
  bool active = false;
  Rgb color{};
  std::vector<std::string> attributes;
  friend bool operator==(const Group&, const Group&) = default;
};

void write_json(JsonWriter& out, LocationKind kind);
bool read_json(JsonReader& in, LocationKind& kind);
void write_json(JsonWriter& out, const MemoryLocation& location);
bool read_json(JsonReader& in, MemoryLocation& location);
void write_json(JsonWriter& out, const Group& group);
bool read_json(JsonReader& in, Group& group);

}  // namespace tessaphon::tssn
