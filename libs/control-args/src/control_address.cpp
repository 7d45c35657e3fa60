#include "tessaphon/control_args/control_address.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::control_args {

namespace {

// Decimal 0 to 65535 with one optional leading "+"; leading zeros are fine.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string to_string(const ControlAddress& address) {
  return address.host.value_or("127.0.0.1") + ":" + std::to_string(address.port);
}

std::expected<ControlAddress, NotATarget> parse_control_address(std::string_view text) {
  if (!base::is_valid_utf8(text)) return std::unexpected(NotATarget{});
  const std::string_view trimmed = base::trim_unicode_whitespace(text);
  ControlAddress address;
  std::string_view port_text = trimmed;
  if (const std::size_t colon = trimmed.rfind(':'); colon != std::string_view::npos) {
    if (colon == 0) return std::unexpected(NotATarget{});
    const std::string_view host = trimmed.substr(0, colon);
    // An IPv6 host has colons of its own and must be bracketed to keep the port apart.
    if (host.find(':') != std::string_view::npos && !(host.starts_with('[') && host.ends_with(']')))
      return std::unexpected(NotATarget{});
    address.host = std::string(host);
    port_text = trimmed.substr(colon + 1);
  }
  const std::optional<std::uint16_t> port = parse_port(port_text);
  if (!port) return std::unexpected(NotATarget{});
  address.port = *port;
  return address;
}

bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost";
}

}  // namespace tessaphon::control_args
