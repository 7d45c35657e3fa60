#include "settings_values.hpp"

#include <charconv>
#include <limits>

#include <fmt/format.h>

namespace tessaphon::desktop_ui::settings {

namespace {

std::string double_text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string variant_list(std::span<const char* const> names) {
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string list = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += ", ";
    list += fmt::format("`{}`", names[i]);
  }
  return list;
}

// An unsigned integer of at most `max`, named `type` in refusals.
Read<std::uint64_t> read_unsigned(const Json& v, std::uint64_t max, std::string_view type) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > max) return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, type));
    return n;
  }
  if (v.is_number_integer()) {
    // Values set in the tree (not parsed) may hold a non-negative number as a signed one.
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, type));
  }
  return invalid_type(v, type);
}

}  // namespace

std::string kind_of(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "unit value";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", double_text(value.get<double>()));
    case Json::value_t::string: return fmt::format("string \"{}\"", value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

std::unexpected<std::string> invalid_type(const Json& value, std::string_view expected) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", kind_of(value), expected));
}

std::unexpected<std::string> invalid_length(std::size_t count, std::string_view expected) {
  return std::unexpected(fmt::format("invalid length {}, expected {}", count, expected));
}

std::unexpected<std::string> too_long(std::size_t count) {
  return invalid_length(count, "fewer elements in array");
}

Read<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  return v.get<bool>();
}

Read<float> read_f32(const Json& v) {
  if (!v.is_number()) return invalid_type(v, "f32");
  return static_cast<float>(v.get<double>());
}

Read<std::uint32_t> read_u32(const Json& v) {
  auto n = read_unsigned(v, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!n) return std::unexpected(n.error());
  return static_cast<std::uint32_t>(*n);
}

Read<std::uint64_t> read_u64(const Json& v) {
  return read_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Read<std::string> read_text(const Json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

Read<std::optional<std::string>> read_optional_text(const Json& v) {
  if (v.is_null()) return std::optional<std::string>{};
  auto text = read_text(v);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

Read<std::vector<std::string>> read_text_list(const Json& v) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& element : v) {
    auto text = read_text(element);
    if (!text) return std::unexpected(text.error());
    out.push_back(std::move(*text));
  }
  return out;
}

Read<std::span<const Json, 2>> open_pair(const Json& v) {
  if (!v.is_array()) return invalid_type(v, "a tuple of size 2");
  if (v.size() > 2) return too_long(v.size());
  if (v.size() < 2) return invalid_length(v.size(), "a tuple of size 2");
  const auto& elements = v.get_ref<const Json::array_t&>();
  return std::span<const Json, 2>(elements.data(), 2);
}

Read<std::size_t> read_unit_variant(const Json& v, std::span<const char* const> names) {
  std::string_view name;
  if (v.is_string()) {
    name = v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    name = v.begin().key();
  } else {
    return invalid_type(v, "string or map");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name != names[i]) continue;
    if (v.is_object() && !v.begin().value().is_null()) return invalid_type(v.begin().value(), "unit");
    return i;
  }
  return std::unexpected(fmt::format("unknown variant `{}`, expected {}", name, variant_list(names)));
}

Read<playback::AudioConfig> read_audio_config(const Json& value) {
  playback::AudioConfig config;
  const auto set_field = [&](std::size_t index, const Json& v) -> std::optional<std::string> {
    if (index < 3) {
      auto text = read_optional_text(v);
      if (!text) return text.error();
      (index == 0 ? config.system : index == 1 ? config.output : config.input) = std::move(*text);
      return std::nullopt;
    }
    std::optional<std::uint32_t> number;
    if (!v.is_null()) {
      auto n = read_u32(v);
      if (!n) return n.error();
      number = *n;
    }
    (index == 3 ? config.sample_rate : config.buffer_size) = number;
    return std::nullopt;
  };
  static constexpr std::array<std::string_view, 5> kFields = {"system", "output", "input", "sample_rate",
                                                              "buffer_size"};
  if (value.is_object()) {
    // The parsed object visits its members in byte order of their names.
    for (const auto& [name, member] : value.items())
      for (std::size_t i = 0; i < kFields.size(); ++i)
        if (name == kFields[i])
          if (auto failed = set_field(i, member)) return std::unexpected(*failed);
    return config;
  }
  if (value.is_array()) {
    if (value.size() > kFields.size()) return too_long(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto failed = set_field(i, value[i])) return std::unexpected(*failed);
    return config;
  }
  return invalid_type(value, "struct AudioConfig");
}

}  // namespace tessaphon::desktop_ui::settings
