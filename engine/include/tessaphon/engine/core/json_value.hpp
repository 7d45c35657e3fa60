#pragma once
// The engine's JSON values (command arguments, results, reports, control replies) and the one
// text form in which they are written. An object keeps its members in the byte order of their
// keys and holds a key once (adding it again replaces the value).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace tessaphon::engine {

using Json = nlohmann::json;

// The one text writer of engine values: compact, members in key order, non-finite numbers as
// null. Text that is not valid UTF-8 has its bad sequences replaced rather than failing.
std::string json_text(const Json& value);

// The conversion error of a file-system path that is not valid UTF-8, the only value that fails.
inline constexpr std::string_view kInvalidPathText = "path contains invalid UTF-8 characters";

// Number forms: a non-finite double or float becomes null; a float is widened first.
Json json_number(double value);
Json json_number(float value);
// The path's text, or the conversion error.
std::expected<Json, std::string> json_path(const std::filesystem::path& path);

// One field step each: the key is copied, the value converted by its kind and stored, replacing
// any value the key had. `object` must be an object (or null, which becomes one).
void add_field(Json& object, std::string_view key, std::string_view text);
void add_field(Json& object, std::string_view key, const char* text);
void add_field(Json& object, std::string_view key, const std::string& text);
void add_field(Json& object, std::string_view key, bool flag);
void add_field(Json& object, std::string_view key, std::uint8_t value);
void add_field(Json& object, std::string_view key, std::uint16_t value);
void add_field(Json& object, std::string_view key, std::uint32_t value);
void add_field(Json& object, std::string_view key, std::uint64_t value);
void add_field(Json& object, std::string_view key, std::int32_t value);
void add_field(Json& object, std::string_view key, std::int64_t value);
void add_field(Json& object, std::string_view key, double value);
void add_field(Json& object, std::string_view key, float value);
void add_field(Json& object, std::string_view key, std::pair<std::int64_t, std::int64_t> pair);
void add_field(Json& object, std::string_view key, std::span<const std::string> texts);
void add_field(Json& object, std::string_view key, std::span<const std::uint64_t> ids);
void add_field(Json& object, std::string_view key, std::span<const double> values);
void add_field(Json& object, std::string_view key, std::span<const float> values);
// A nested value already converted (a record, a list of records, an enumeration).
void add_field(Json& object, std::string_view key, Json value);
void add_null_field(Json& object, std::string_view key);
// Fails with `kInvalidPathText`; the object is then left without the field.
std::expected<void, std::string> add_path_field(Json& object, std::string_view key,
                                                const std::filesystem::path& path);

template <class T>
void add_field(Json& object, std::string_view key, const std::optional<T>& value) {
  if (value) {
    add_field(object, key, *value);
  } else {
    add_null_field(object, key);
  }
}

// Appends one converted double to an array under construction.
void push_element(Json& array, double value);

}  // namespace tessaphon::engine
