#pragma once
// Reading the values of settings records out of a parsed JSON tree, with the refusal sentences
// of the settings file: "invalid type: {found}, expected {what}", "invalid value: …",
// "invalid length {n}, expected …" and "unknown variant `{name}`, expected …".
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/playback/audio_config.hpp"

namespace tessaphon::desktop_ui::settings {

using Json = nlohmann::json;
template <class T>
using Read = std::expected<T, std::string>;

// What a value is: "unit value", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map".
std::string kind_of(const Json& value);
std::unexpected<std::string> invalid_type(const Json& value, std::string_view expected);
std::unexpected<std::string> invalid_length(std::size_t count, std::string_view expected);
// An array longer than the record or tuple it stands for.
std::unexpected<std::string> too_long(std::size_t count);

Read<bool> read_bool(const Json& v);
Read<float> read_f32(const Json& v);
Read<std::uint32_t> read_u32(const Json& v);
Read<std::uint64_t> read_u64(const Json& v);
Read<std::string> read_text(const Json& v);
Read<std::optional<std::string>> read_optional_text(const Json& v);
Read<std::vector<std::string>> read_text_list(const Json& v);
// Exactly two elements: fewer "expected a tuple of size 2", more "fewer elements in array".
Read<std::span<const Json, 2>> open_pair(const Json& v);
// An enumeration without content: its index among `names`, from a string or a one-key map
// whose value is null.
Read<std::size_t> read_unit_variant(const Json& v, std::span<const char* const> names);
Read<playback::AudioConfig> read_audio_config(const Json& v);

}  // namespace tessaphon::desktop_ui::settings
