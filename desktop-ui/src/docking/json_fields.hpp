#pragma once
// Reading records and tagged enumerations out of a JSON value tree, with the error sentences
// the dock readers share.
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace tessaphon::desktop_ui::docking::json_read {

using Error = std::unexpected<std::string>;

// What a value is, for error sentences.
inline std::string kind_of(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "the unit value";
    case Json::value_t::boolean: return fmt::format("the boolean {}", v.get<bool>());
    case Json::value_t::number_unsigned: return fmt::format("the integer {}", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("the integer {}", v.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("the floating-point number {}", v.get<double>());
    case Json::value_t::string: return fmt::format("the string \"{}\"", v.get_ref<const std::string&>());
    case Json::value_t::array: return "a sequence";
    default: return "a map";
  }
}

inline Error wrong_kind(const Json& v, std::string_view expected) {
  return Error(fmt::format("found {} where {} was expected", kind_of(v), expected));
}
inline Error missing(std::string_view key) { return Error(fmt::format("the field `{}` is missing", key)); }
inline Error duplicate(std::string_view key) { return Error(fmt::format("the field `{}` is given more than once", key)); }

inline Error unknown_variant(std::string_view name, std::span<const char* const> known) {
  std::string list;
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (i > 0) list += i + 1 == known.size() ? (known.size() == 2 ? " or " : ", or ") : ", ";
    list += fmt::format("`{}`", known[i]);
  }
  return Error(fmt::format("unknown variant `{}`; expected {}", name, list));
}

// The fields of one record: its object, or its positional array turned into one.
class Record {
 public:
  static ReadResult<Record> open(const Json& v, std::string_view expected, std::initializer_list<const char*> names) {
    if (v.is_object()) return Record(&v);
    if (!v.is_array()) return wrong_kind(v, expected);
    if (v.size() > names.size())
      return Error(fmt::format("found a sequence of {} elements where fewer elements were expected", v.size()));
    if (v.size() < names.size())
      return Error(fmt::format("found a sequence of {} elements where {} with {} elements was expected", v.size(),
                               expected, names.size()));
    Record r(nullptr);
    r.owned_ = Json::object();
    std::size_t i = 0;
    for (const char* name : names) r.owned_[name] = v[i++];
    return r;
  }
  Record(const Record& other) : value_(other.value_), owned_(other.owned_) {}
  // The value of a key, or null when absent.
  const Json* find(std::string_view key) const {
    const Json& obj = value_ != nullptr ? *value_ : owned_;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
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
  Json owned_;
};

// A tagged enumeration: its variant name and content (null for a bare name).
struct Tagged {
  std::string name;
  const Json* content = nullptr;
};

inline ReadResult<Tagged> open_tagged(const Json& v, std::span<const char* const> known) {
  Tagged t;
  if (v.is_string()) {
    t.name = v.get<std::string>();
  } else if (v.is_object()) {
    if (v.size() != 1) return Error(fmt::format("found a map with {} keys where a map with a single key was expected", v.size()));
    t.name = v.begin().key();
    t.content = &v.begin().value();
  } else {
    return wrong_kind(v, "string or map");
  }
  for (const char* k : known)
    if (t.name == k) {
      if (t.content == nullptr)
        return Error(fmt::format("found the unit variant `{}` where a variant with content was expected", t.name));
      return t;
    }
  return unknown_variant(t.name, known);
}

inline ReadResult<float> f32(const Json& v) {
  if (!v.is_number()) return wrong_kind(v, "a number");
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
inline ReadResult<std::uint64_t> u64(const Json& v) {
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0))
    return wrong_kind(v, "a non-negative integer");
  return v.get<std::uint64_t>();
}
inline ReadResult<std::uint16_t> u16(const Json& v) {
  if (v.is_number_float()) return wrong_kind(v, "an unsigned 16-bit integer");
  auto n = u64(v);
  if (!n) return Error(n.error());
  if (*n > 65535) return Error(fmt::format("the integer {} is out of range for an unsigned 16-bit integer", *n));
  return static_cast<std::uint16_t>(*n);
}

}  // namespace tessaphon::desktop_ui::docking::json_read
