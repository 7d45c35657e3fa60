#include "tessaphon/engine/cmd/mix/slot_args.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"

namespace tessaphon::engine {

std::optional<std::uint8_t> parse_slot_text(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_whitespace(text);
  if (trimmed.size() == 1) {
    const char c = static_cast<char>(trimmed[0] | 0x20);
    if (c >= 'a' && c <= 'j') return static_cast<std::uint8_t>(c - 'a');
  }
  std::string_view digits = trimmed;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Any number of leading zeros still names a small slot; only the value decides.
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number >= 10) return std::nullopt;
  }
  return static_cast<std::uint8_t>(number);
}

std::optional<std::uint8_t> parse_slot_arg(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    return number < 10 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(number)) : std::nullopt;
  }
  if (value->is_number_integer()) {
    const auto number = value->get<std::int64_t>();
    return number >= 0 && number < 10 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(number))
                                       : std::nullopt;
  }
  if (value->is_string()) return parse_slot_text(value->get_ref<const std::string&>());
  return std::nullopt;
}

std::expected<TrackSlot, CommandError> resolve_track_and_slot(const Engine& engine, const Json& params,
                                                              std::string_view command) {
  auto tracks = resolve_tracks(engine, command, params);
  if (!tracks) return std::unexpected(std::move(tracks.error()));
  const auto slot = parse_slot_arg(params, "slot");
  if (!slot) return std::unexpected(CommandError::bad_parameters(std::string(command), "`slot` must be 0..9 or a..j"));
  return TrackSlot{tracks->front(), *slot};
}

}  // namespace tessaphon::engine
