#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::control_args {

// Where the control server is asked to listen: a port, optionally with the host it was written
// with (kept exactly as written after trimming, brackets included).
struct ControlAddress {
  std::optional<std::string> host;
  std::uint16_t port = 0;
  friend bool operator==(const ControlAddress&, const ControlAddress&) = default;
};

// "host:port"; a bare port is written with the host "127.0.0.1".
std::string to_string(const ControlAddress& address);

// The refusal of `parse_control_address`.
struct NotATarget {
  std::string_view message() const { return "expected a port, 0-65535, or host:port"; }
  std::string_view debug_name() const { return "NotATarget"; }
  friend bool operator==(const NotATarget&, const NotATarget&) = default;
};

// Reads "port" or "host:port" (surrounding white space ignored, one leading "+" and leading
// zeros allowed in the port, a host with ":" only in brackets).
std::expected<ControlAddress, NotATarget> parse_control_address(std::string_view text);

// "127.0.0.1" and "localhost", byte for byte.
bool is_loopback_host(std::string_view host);

}  // namespace tessaphon::control_args
