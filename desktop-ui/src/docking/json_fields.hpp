#pragma once
// Reading records and tagged enumerations out of a JSON value tree, with the refusal sentences
// the settings readers share: "invalid type: {found}, expected {what}", "invalid value: …",
// "invalid length {n}, expected …", "missing field `{key}`", "duplicate field `{key}`" and
// "unknown variant `{name}`, expected {list}".
#include <charconv>
#include <functional>
#include <optional>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace tessaphon::desktop_ui::docking::json_read {

using Error = std::unexpected<std::string>;

// What a value is, for error sentences: "unit value", "boolean `true`", "integer `3`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
inline std::string kind_of(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "unit value";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: {
      char buffer[64];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, v.get<double>()).ptr;
      std::string text(buffer, end);
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return fmt::format("floating point `{}`", text);
    }
    case Json::value_t::string: return fmt::format("string \"{}\"", v.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    default: return "map";
  }
}

inline Error wrong_kind(const Json& v, std::string_view expected) {
  return Error(fmt::format("invalid type: {}, expected {}", kind_of(v), expected));
}
inline Error invalid_length(std::size_t count, std::string_view expected) {
  return Error(fmt::format("invalid length {}, expected {}", count, expected));
}
inline Error too_long(std::size_t count) { return invalid_length(count, "fewer elements in array"); }
inline Error missing(std::string_view key) { return Error(fmt::format("missing field `{}`", key)); }
inline Error duplicate(std::string_view key) { return Error(fmt::format("duplicate field `{}`", key)); }

inline Error unknown_variant(std::string_view name, std::span<const char* const> known) {
  std::string list;
  if (known.size() == 2) {
    list = fmt::format("`{}` or `{}`", known[0], known[1]);
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < known.size(); ++i) list += fmt::format("{}`{}`", i > 0 ? ", " : "", known[i]);
  }
  return Error(fmt::format("unknown variant `{}`, expected {}", name, list));
}

// The shape of a record: its name in refusals, its keys in order, how many leading elements its
// array form must hold, and whether its first key may be absent (an empty array then reports
// position 1 as the first missing one).
struct RecordShape {
  std::string_view name;
  std::initializer_list<const char*> keys;
  std::size_t required = 0;
  bool first_optional = false;
};

// The fields of one record: its object, or its positional array turned into one.
class Record {
 public:
  static ReadResult<Record> open(const Json& v, const RecordShape& shape) {
    if (v.is_object()) return Record(&v);
    if (!v.is_array()) return wrong_kind(v, shape.name);
    if (v.size() > shape.keys.size()) return too_long(v.size());
    if (v.size() < shape.required) {
      const std::size_t position = v.empty() && shape.first_optional ? 1 : v.size();
      return invalid_length(position, fmt::format("{} with {} elements", shape.name, shape.keys.size()));
    }
    // The elements are named in place, never copied: a record may hold a deep subtree.
    Record r(nullptr);
    std::size_t i = 0;
    for (const char* name : shape.keys) {
      if (i == v.size()) break;
      r.positional_.emplace_back(name, &v[i++]);
    }
    return r;
  }
  // The value of a key, or null when absent.
  const Json* find(std::string_view key) const {
    if (value_ == nullptr) {
      for (const auto& [name, element] : positional_)
        if (name == key) return element;
      return nullptr;
    }
    const auto it = value_->find(key);
    return it == value_->end() ? nullptr : &*it;
  }
  // Absent and null both read as "none" for optional fields.
  const Json* optional(std::string_view key) const {
    const Json* v = find(key);
    return v == nullptr || v->is_null() ? nullptr : v;
  }
  ReadResult<const Json*> required(std::string_view key) const {
    const Json* v = find(key);
    if (v == nullptr) return missing(key);
    return v;
  }

 private:
  explicit Record(const Json* v) : value_(v) {}
  const Json* value_;
  std::vector<std::pair<std::string_view, const Json*>> positional_;
};

// The name of an enumeration value: a string, or a map of one key (the name) to `content`.
struct Tagged {
  std::string name;
  const Json* content = nullptr;
};

inline ReadResult<Tagged> open_variant(const Json& v, std::span<const char* const> known) {
  Tagged t;
  if (v.is_string()) {
    t.name = v.get<std::string>();
  } else if (v.is_object()) {
    if (v.size() != 1) return Error(std::string("invalid value: map, expected map with a single key"));
    t.name = v.begin().key();
    t.content = &v.begin().value();
  } else {
    return wrong_kind(v, "string or map");
  }
  for (const char* k : known)
    if (t.name == k) return t;
  return unknown_variant(t.name, known);
}

// An enumeration without content: the matched name; a map's value must be null.
inline ReadResult<std::string> unit_variant(const Json& v, std::span<const char* const> known) {
  auto t = open_variant(v, known);
  if (!t) return Error(t.error());
  if (t->content != nullptr && !t->content->is_null()) return wrong_kind(*t->content, "unit");
  return std::move(t->name);
}

// A tagged enumeration whose variants carry content; `newtype` names the variants whose content
// is one value rather than a record, for the refusal of a bare name.
inline ReadResult<Tagged> open_tagged(const Json& v, std::span<const char* const> known,
                                      std::initializer_list<std::string_view> newtype = {}) {
  auto t = open_variant(v, known);
  if (!t) return t;
  bool one_value = false;
  for (std::string_view n : newtype) one_value = one_value || n == t->name;
  if (t->content == nullptr)
    return Error(fmt::format("invalid type: unit variant, expected {}", one_value ? "newtype variant" : "struct variant"));
  if (!one_value && !t->content->is_object() && !t->content->is_array())
    return wrong_kind(*t->content, "struct variant");
  return t;
}

inline ReadResult<float> f32(const Json& v) {
  if (!v.is_number()) return wrong_kind(v, "f32");
  return static_cast<float>(v.get<double>());
}
inline ReadResult<std::optional<float>> optional_f32(const Json* v) {
  if (v == nullptr) return std::optional<float>{};
  auto f = f32(*v);
  if (!f) return Error(f.error());
  return std::optional<float>(*f);
}
inline ReadResult<bool> boolean(const Json& v) {
  if (!v.is_boolean()) return wrong_kind(v, "a boolean");
  return v.get<bool>();
}
// An unsigned integer of at most `max`, named `type` ("u16", "u32", "u64", "usize").
inline ReadResult<std::uint64_t> unsigned_integer(const Json& v, std::uint64_t max, std::string_view type) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > max) return Error(fmt::format("invalid value: integer `{}`, expected {}", n, type));
    return n;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
    return Error(fmt::format("invalid value: integer `{}`, expected {}", n, type));
  }
  return wrong_kind(v, type);
}
inline ReadResult<std::uint64_t> u64(const Json& v) { return unsigned_integer(v, UINT64_MAX, "u64"); }
inline ReadResult<std::uint64_t> index(const Json& v) { return unsigned_integer(v, UINT64_MAX, "usize"); }
inline ReadResult<std::uint32_t> u32(const Json& v) {
  auto n = unsigned_integer(v, UINT32_MAX, "u32");
  if (!n) return Error(n.error());
  return static_cast<std::uint32_t>(*n);
}
inline ReadResult<std::uint16_t> u16(const Json& v) {
  auto n = unsigned_integer(v, 65535, "u16");
  if (!n) return Error(n.error());
  return static_cast<std::uint16_t>(*n);
}
inline ReadResult<std::int32_t> i32(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT32_MAX)) return Error(fmt::format("invalid value: integer `{}`, expected i32", n));
    return static_cast<std::int32_t>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return Error(fmt::format("invalid value: integer `{}`, expected i32", n));
    return static_cast<std::int32_t>(n);
  }
  return wrong_kind(v, "i32");
}
inline ReadResult<std::string> text(const Json& v) {
  if (!v.is_string()) return wrong_kind(v, "a string");
  return v.get<std::string>();
}

// An array of exactly `size` elements; `expected` names it in the refusal of a shorter one.
inline ReadResult<const Json*> exact_array(const Json& v, std::size_t size, std::string_view expected) {
  if (!v.is_array()) return wrong_kind(v, expected);
  if (v.size() > size) return too_long(v.size());
  if (v.size() < size) return invalid_length(v.size(), expected);
  return &v;
}

using Failure = std::optional<std::string>;

// One member of a variant's content: its name, whether it must be there, and how its value is
// read into the slot the variant is built from.
struct Field {
  const char* name;
  bool required;
  std::function<Failure(const Json&)> read;
  bool seen = false;
};

// A field read by `reader` into `slot`. A nullable field reads null as none.
template <class T, class Reader>
Field field(const char* name, bool required, std::optional<T>& slot, Reader reader, bool nullable = false) {
  return {name, required, [&slot, reader, nullable](const Json& v) -> Failure {
            if (nullable && v.is_null()) return std::nullopt;
            auto read = reader(v);
            if (!read) return read.error();
            slot = std::move(*read);
            return std::nullopt;
          }};
}

// Reads the members of a variant's content. The parsed object visits its members in byte order
// of their names, so of two bad values the one whose name sorts first is reported, and any bad
// value before a missing member; members of other names are skipped unseen.
inline Failure read_fields(const Json& content, std::span<Field> fields) {
  for (const auto& [key, value] : content.items()) {
    for (Field& f : fields) {
      if (key != f.name) continue;
      f.seen = true;
      if (auto failed = f.read(value)) return failed;
      break;
    }
  }
  for (const Field& f : fields)
    if (f.required && !f.seen) return missing(f.name).error();
  return std::nullopt;
}

inline ReadResult<std::vector<bool>> split_path(const Json& v) {
  if (!v.is_array()) return wrong_kind(v, "a sequence");
  std::vector<bool> path;
  path.reserve(v.size());
  for (const auto& step : v) {
    auto b = boolean(step);
    if (!b) return std::unexpected(b.error());
    path.push_back(*b);
  }
  return path;
}

}  // namespace tessaphon::desktop_ui::docking::json_read
