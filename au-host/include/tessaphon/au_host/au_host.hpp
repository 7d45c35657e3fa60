#pragma once
// Audio Units cannot be hosted on Linux: their identifiers are recognised, refused with a warning,
// and never give a plug-in, so a slot naming one stays empty like any other unknown plug-in.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::au_host {

struct AuId {
  std::uint32_t type = 0;
  std::uint32_t subtype = 0;
  std::uint32_t manufacturer = 0;
  friend bool operator==(const AuId&, const AuId&) = default;
};

// A code at the start of `text`: "#" and 8 hexadecimal digits followed by the end or ":", else
// 4 printable ASCII characters read big-endian; the value and the text after it.
std::optional<std::pair<std::uint32_t, std::string_view>> parse_four_char_code(std::string_view text);

// "au:<type>:<subtype>:<manufacturer>" with an effect, music effect or instrument type.
std::optional<AuId> parse_au_id(std::string_view id);

// Always none; an Audio Unit identifier is logged as unsupported, anything else passes silently.
dsp::PluginBox au_instantiate(std::string_view id);

}  // namespace tessaphon::au_host
