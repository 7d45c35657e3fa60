#pragma once
// The MIDI input ports the user sees: each present port gets a short, stable display name, every
// port not switched off is connected, and connections whose port went away or was switched off
// are closed. Messages of open connections go to the shared MIDI input record.
#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/midi_in/midi_in.hpp"
#include "tessaphon/playback/midi_input_shared.hpp"

namespace tessaphon::playback {

struct MidiInputEntry {
  std::string name;
  bool enabled = true;
  bool connected = false;
  friend bool operator==(const MidiInputEntry&, const MidiInputEntry&) = default;
};

struct MidiConnection {
  std::string key;
  std::string name;
  std::shared_ptr<std::atomic<bool>> alive;
  std::unique_ptr<MidiConnectionData> data;  // outlives `handle`, which calls back with it
  std::unique_ptr<midi_in::Connection> handle;
};

struct MidiPortName {
  std::string key;
  std::string name;
};

class MidiInputs {
 public:
  MidiInputs(std::vector<std::string> disabled, midi_in::Backend& backend = midi_in::alsa_backend());
  MidiInputs(MidiInputs&&) = default;
  ~MidiInputs();

  const std::vector<MidiInputEntry>& inputs() const { return inputs_; }
  const std::optional<std::string>& last_error() const { return last_error_; }
  const std::vector<std::string>& disabled() const { return disabled_; }
  const std::shared_ptr<MidiInputShared>& shared() const { return shared_; }

  // True when the list changed.
  bool refresh();
  bool set_enabled(std::string_view name, bool enabled);

 private:
  std::expected<std::vector<MidiInputEntry>, std::string> init();

  midi_in::Backend* backend_;
  std::unique_ptr<midi_in::Client> client_;
  std::vector<MidiPortName> port_names_;
  std::vector<MidiConnection> connections_;
  std::vector<std::string> disabled_;
  std::vector<MidiInputEntry> inputs_;
  std::optional<std::string> last_error_;
  std::shared_ptr<MidiInputShared> shared_;
};

// A port's full name cut down to what the user needs: the trailing "client:port" numbers go, and a
// port name that repeats its client's name stands alone.
std::string clean_midi_port_name(std::string_view full_name);

struct MidiPortRecord {
  std::string key;
  std::string full_name;
};
// One display name per port, given once and kept while the port's key stays present.
std::vector<std::string> name_midi_ports(std::vector<MidiPortName>& port_names,
                                         const std::vector<MidiPortRecord>& ports);

// The key that identifies a port across refreshes.
std::string midi_port_key(midi_in::PortAddress address, std::string_view full_name);

}  // namespace tessaphon::playback
