#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "tessaphon/tssn/channel_format.hpp"

namespace tessaphon::tssn {

// Where a track takes its input from, where its signal goes, or where a send feeds.
struct OutputTarget {
  enum class Kind : std::uint8_t { None, Main, Bus, Hardware };
  Kind kind = Kind::None;
  std::uint64_t bus = 0;   // the bus id, for Bus
  std::string hardware;    // the port name, for Hardware ("MIDI:10:*" for MIDI inputs)
  static OutputTarget none() { return {}; }
  static OutputTarget main() { return {Kind::Main, 0, {}}; }
  static OutputTarget to_bus(std::uint64_t id) { return {Kind::Bus, id, {}}; }
  static OutputTarget to_hardware(std::string port) { return {Kind::Hardware, 0, std::move(port)}; }
  friend bool operator==(const OutputTarget&, const OutputTarget&) = default;
};

struct Bus {
  std::uint64_t id = 0;
  std::string name;
  ChannelFormat format;
  friend bool operator==(const Bus&, const Bus&) = default;
};

struct OutputPath {
  std::string name;
  std::uint16_t first_channel = 0;
  ChannelFormat format;
  friend bool operator==(const OutputPath&, const OutputPath&) = default;
};

void write_json(JsonWriter& out, const OutputTarget& target);
bool read_json(JsonReader& in, OutputTarget& target);
void write_json(JsonWriter& out, const Bus& bus);
bool read_json(JsonReader& in, Bus& bus);
void write_json(JsonWriter& out, const OutputPath& path);
bool read_json(JsonReader& in, OutputPath& path);

}  // namespace tessaphon::tssn
