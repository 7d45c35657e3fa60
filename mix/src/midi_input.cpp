#include "tessaphon/mix/midi_input.hpp"

namespace tessaphon::mix {

std::optional<std::uint8_t> midi_input_channel(const tssn::OutputTarget& route) {
  if (route.kind != tssn::OutputTarget::Kind::Hardware) return std::nullopt;
  std::string_view name = route.hardware;
  if (name.size() < 5 || !name.starts_with("MIDI:")) return std::nullopt;
  name.remove_prefix(5);
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view channel = name.substr(0, colon);
  if (channel.starts_with('+')) channel.remove_prefix(1);
  if (channel.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : channel) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  if (value < 1 || value > 16) return std::nullopt;
  return static_cast<std::uint8_t>(value - 1);
}

MidiInputFilter midi_input_filter(const tssn::OutputTarget& route) {
  MidiInputFilter filter;
  if (route.kind != tssn::OutputTarget::Kind::Hardware) return filter;
  std::string_view name = route.hardware;
  if (name.size() < 5 || !name.starts_with("MIDI:")) return filter;
  name.remove_prefix(5);
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return filter;
  const std::string_view port = name.substr(colon + 1);
  if (!port.empty() && port != "*") filter.port = port;
  filter.channel = midi_input_channel(route);
  return filter;
}

MidiInputSelection parse_midi_input(const tssn::OutputTarget& route) {
  const MidiInputFilter filter = midi_input_filter(route);
  MidiInputSelection selection;
  if (filter.port) selection.port = std::string(*filter.port);
  if (filter.channel) {
    selection.has_channel = true;
    selection.channel = *filter.channel;
  }
  return selection;
}

std::string midi_input_label(const MidiInputSelection& selection) {
  std::string label = selection.port ? *selection.port : "All";
  if (selection.has_channel) label += " ch " + std::to_string(selection.channel + 1);
  return label;
}

std::optional<std::string> midi_input_text(const MidiInputSelection& selection) {
  if (!selection.port && !selection.has_channel) return std::nullopt;
  const std::string channel =
      selection.has_channel && selection.channel < 16 ? std::to_string(selection.channel + 1) : "*";
  return "MIDI:" + channel + ":" + (selection.port ? *selection.port : "*");
}

}  // namespace tessaphon::mix
