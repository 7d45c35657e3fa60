#pragma once
// The MIDI input layer: sequencer clients, the readable ports they can list, and connections that
// deliver each message of one source port to a callback on an input thread of their own. The ALSA
// sequencer serves it; tests put a double of their own behind the same interface.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::midi_in {

struct PortAddress {
  int client = 0;
  int port = 0;
  friend bool operator==(const PortAddress&, const PortAddress&) = default;
};

// The failure text of a client that cannot be made.
inline constexpr std::string_view kInitFailed = "MIDI support could not be initialized";
inline constexpr std::string_view kInvalidPort = "invalid port";

// Called on the connection's input thread with the bytes of one message. Plain function and data
// pointer, so that delivering a message allocates nothing.
using MessageCallback = void (*)(void* data, std::span<const std::uint8_t> message);

class Client {
 public:
  virtual ~Client() = default;
  // The ports others can read from and subscribe to, in the sequencer's order.
  virtual std::vector<PortAddress> input_ports() = 0;
  // "{client name}:{port name} {client}:{port}".
  virtual std::expected<std::string, std::string> port_full_name(PortAddress port) = 0;
};

// Closing a connection stops its input thread, removes its subscription and port, closes its client.
class Connection {
 public:
  virtual ~Connection() = default;
};

struct ConnectError {
  bool invalid_port = false;
  std::string text;  // the layer's own text when not an invalid port
  std::unique_ptr<Client> client;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::expected<std::unique_ptr<Client>, std::string> create_client(std::string_view name) = 0;
  // Makes the input port `port_name` on the client, subscribes it to `source` and starts delivering.
  // `data` must outlive the connection.
  virtual std::expected<std::unique_ptr<Connection>, ConnectError> connect(std::unique_ptr<Client> client,
                                                                           PortAddress source,
                                                                           std::string_view port_name,
                                                                           MessageCallback callback, void* data) = 0;
};

// The ALSA sequencer.
Backend& alsa_backend();

}  // namespace tessaphon::midi_in
