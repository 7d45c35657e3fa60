#include "tessaphon/playback/midi_inputs.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::playback {

namespace {

constexpr std::string_view kMidiTarget = "tessaphon_playback::midi";
constexpr std::string_view kBackendTarget = "tessaphon_playback::midi::backend";
constexpr std::string_view kThroughPrefix = "Midi Through Port-";

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trim_text(std::string_view text) { return base::trim_unicode_whitespace(text); }
std::string_view trim_start(std::string_view text) {
  const std::string_view trimmed = trim_text(text);
  if (trimmed.empty()) return trimmed;
  return text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}
std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = trim_text(text);
  if (trimmed.empty()) return trimmed;
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

std::optional<std::string_view> through_digits(std::string_view name) {
  if (!name.starts_with(kThroughPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kThroughPrefix.size());
  if (!all_digits(digits)) return std::nullopt;
  return digits;
}

void midi_connection_callback(void* data, std::span<const std::uint8_t> message) {
  on_midi_message(*static_cast<MidiConnectionData*>(data), message);
}

}  // namespace

std::string midi_port_key(midi_in::PortAddress address, std::string_view full_name) {
  return fmt::format("{}:{}\x1f{}", address.client, address.port, full_name);
}

std::string clean_midi_port_name(std::string_view full_name) {
  std::string_view name = trim_text(full_name);
  if (const auto space = name.rfind(' '); space != std::string_view::npos) {
    const std::string_view tail = name.substr(space + 1);
    const auto colon = tail.find(':');
    if (colon != std::string_view::npos && all_digits(tail.substr(0, colon)) && all_digits(tail.substr(colon + 1)))
      name = trim_end(name.substr(0, space));
  }
  if (const auto colon = name.find(':'); colon != std::string_view::npos) {
    const std::string_view client = trim_text(name.substr(0, colon));
    const std::string_view port = trim_start(name.substr(colon + 1));
    if (!client.empty() && port.starts_with(client)) name = trim_text(port);
  }
  return name.empty() ? std::string("MIDI input") : std::string(name);
}

std::vector<std::string> name_midi_ports(std::vector<MidiPortName>& port_names,
                                         const std::vector<MidiPortRecord>& ports) {
  std::erase_if(port_names, [&](const MidiPortName& entry) {
    return std::ranges::none_of(ports, [&](const MidiPortRecord& p) { return p.key == entry.key; });
  });
  std::vector<std::string> cleaned;
  for (const MidiPortRecord& p : ports) cleaned.push_back(clean_midi_port_name(p.full_name));
  const auto through_count = std::ranges::count_if(cleaned, [](const std::string& n) { return through_digits(n).has_value(); });
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (std::ranges::any_of(port_names, [&](const MidiPortName& e) { return e.key == ports[i].key; })) continue;
    std::string base = cleaned[i];
    if (const auto digits = through_digits(base))
      base = through_count == 1 ? std::string("Midi Through") : fmt::format("Midi Through {}", *digits);
    std::string chosen = base;
    const auto taken = [&](const std::string& n) {
      return std::ranges::any_of(port_names, [&](const MidiPortName& e) { return e.name == n; });
    };
    for (std::uint64_t n = 2; taken(chosen); ++n) chosen = fmt::format("{} ({})", base, n);
    port_names.push_back({ports[i].key, std::move(chosen)});
  }
  std::vector<std::string> names;
  for (const MidiPortRecord& p : ports)
    names.push_back(std::ranges::find(port_names, p.key, &MidiPortName::key)->name);
  return names;
}

MidiInputs::MidiInputs(std::vector<std::string> disabled, midi_in::Backend& backend)
    : backend_(&backend), disabled_(std::move(disabled)), shared_(new_midi_input_shared()) {
  refresh();
}

MidiInputs::~MidiInputs() {
  // Handles go first: their input threads call back with the data beside them.
  for (MidiConnection& c : connections_) c.handle.reset();
}

std::expected<std::vector<MidiInputEntry>, std::string> MidiInputs::init() {
  if (!client_) {
    auto made = backend_->create_client("Tessaphon");
    if (!made) return std::unexpected(fmt::format("MIDI is not available: {}", made.error()));
    client_ = std::move(*made);
  }
  std::vector<midi_in::PortAddress> addresses = client_->input_ports();
  std::vector<MidiPortRecord> ports;
  for (const midi_in::PortAddress& a : addresses) {
    std::string full = client_->port_full_name(a).value_or(std::string{});
    ports.push_back({midi_port_key(a, full), std::move(full)});
  }
  const std::vector<std::string> names = name_midi_ports(port_names_, ports);
  const auto is_disabled = [&](std::string_view name) { return std::ranges::find(disabled_, name) != disabled_.end(); };

  // Close what is stale: the port went away or its name was switched off.
  std::vector<MidiConnection> keep;
  for (MidiConnection& c : connections_) {
    const auto port = std::ranges::find(ports, c.key, &MidiPortRecord::key);
    const bool stays = port != ports.end() && !is_disabled(names[static_cast<std::size_t>(port - ports.begin())]);
    if (stays) {
      keep.push_back(std::move(c));
      continue;
    }
    mark_midi_source_gone(*shared_, *c.alive, midi_source_index(*shared_, c.name));
    c.handle.reset();
  }
  connections_ = std::move(keep);

  std::vector<MidiInputEntry> entries;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    MidiInputEntry entry{.name = names[i], .enabled = !is_disabled(names[i]), .connected = false};
    if (std::ranges::find(connections_, ports[i].key, &MidiConnection::key) != connections_.end()) {
      entry.connected = true;
    } else if (entry.enabled) {
      auto client = backend_->create_client("Tessaphon");
      if (!client) return std::unexpected(std::string(midi_in::kInitFailed));
      auto alive = std::make_shared<std::atomic<bool>>(true);
      auto data = std::make_unique<MidiConnectionData>(MidiConnectionData{shared_, alive, midi_source_index(*shared_, names[i])});
      auto handle = backend_->connect(std::move(*client), addresses[i], "in", midi_connection_callback, data.get());
      if (handle) {
        log::info(kBackendTarget, "MIDI input: {}", names[i]);
        connections_.push_back({ports[i].key, names[i], alive, std::move(data), std::move(*handle)});
        entry.connected = true;
      } else {
        const std::string text = handle.error().invalid_port ? std::string(midi_in::kInvalidPort) : handle.error().text;
        log::warn(kBackendTarget, "MIDI input {}: {}", names[i], text);
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool MidiInputs::refresh() {
  std::vector<MidiInputEntry> old = std::move(inputs_);
  inputs_.clear();
  auto fresh = init();
  if (!fresh) {
    if (!last_error_ || *last_error_ != fresh.error()) log::warn(kMidiTarget, "MIDI input: {}", fresh.error());
    last_error_ = fresh.error();
  } else {
    inputs_ = std::move(*fresh);
    last_error_.reset();
  }
  for (const MidiInputEntry& e : old) {
    if (!e.connected) continue;
    const bool still = std::ranges::any_of(inputs_, [&](const MidiInputEntry& n) { return n.connected && n.name == e.name; });
    if (!still) mark_midi_source_vanished(*shared_, midi_source_index(*shared_, e.name));
  }
  shared_->connected_count.store(static_cast<std::uint64_t>(std::ranges::count_if(inputs_, &MidiInputEntry::connected)));
  return old != inputs_;
}

bool MidiInputs::set_enabled(std::string_view name, bool enabled) {
  std::erase(disabled_, std::string(name));
  if (!enabled) disabled_.emplace_back(name);
  return refresh();
}

}  // namespace tessaphon::playback
