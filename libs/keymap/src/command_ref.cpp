#include "tessaphon/keymap/command_ref.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "unicode.hpp"

namespace tessaphon::keymap {

namespace {

const nlohmann::json& null_json() {
  static const nlohmann::json null_value;
  return null_value;
}

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_integer(const nlohmann::json& v) {
  return v.is_number_integer();  // signed or unsigned
}

// Equality of parameter values in which an integer never equals a floating-point number, so
// that references which print differently also compare differently.
bool params_equal(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number() && b.is_number()) {
    if (is_integer(a) != is_integer(b)) return false;
    return a == b;
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!params_equal(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !params_equal(ia.value(), ib.value())) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

CommandParams::CommandParams(nlohmann::json value) {
  if (!value.is_null()) value_ = std::make_shared<const nlohmann::json>(std::move(value));
}

const nlohmann::json& CommandParams::value() const {
  return value_ ? *value_ : null_json();
}

bool CommandParams::empty() const {
  return !value_ || value_->is_null() || (value_->is_object() && value_->empty());
}

std::string_view BindingKey::text() const {
  if (const auto* view = std::get_if<std::string_view>(&key_)) return *view;
  return std::get<std::string>(key_);
}

BindingKey make_binding_key(const CommandRef& command) {
  if (command.params.empty()) return BindingKey(std::string_view(command.id));
  std::string key;
  key.reserve(command.id.size() + 16);
  key += command.id;
  key += ' ';
  write_canonical_json(command.params.value(), key);
  return BindingKey(std::move(key));
}

void write_json_string(std::string_view value, std::string& out) {
  out += '"';
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (byte < 0x20) {
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void write_canonical_json(const nlohmann::json& value, std::string& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      return;
    case nlohmann::json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      out += value.dump();
      return;
    case nlohmann::json::value_t::string:
      write_json_string(value.get_ref<const std::string&>(), out);
      return;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        write_canonical_json(element, out);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      // The object map of this JSON type orders its names by their bytes already.
      out += '{';
      bool first = true;
      for (const auto& [name, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        write_json_string(name, out);
        out += ':';
        write_canonical_json(member, out);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::binary:
      break;
  }
  // Binary values never come from a JSON text; write them as the library does.
  out += value.dump();
}

bool command_ref_eq(const CommandRef& a, const CommandRef& b) {
  if (a.id != b.id) return false;
  if (a.params.empty() && b.params.empty()) return true;
  return params_equal(a.params.value(), b.params.value());
}

void command_ref_display(const CommandRef& command, std::string& out) {
  out += make_binding_key(command).text();
}

std::optional<CommandRef> parse_command_ref(std::string_view text) {
  if (text.size() > kMaxCommandRefTextBytes) return std::nullopt;
  const std::size_t space = text.find(' ');
  const std::string_view id = text.substr(0, space);
  nlohmann::json params;
  if (space != std::string_view::npos) {
    params = nlohmann::json::parse(text.substr(space + 1), nullptr, /*allow_exceptions=*/false);
    if (params.is_discarded()) return std::nullopt;
  }
  if (id.empty()) return std::nullopt;
  std::size_t pos = 0;
  while (pos < id.size()) {
    if (is_white_space(base::decode_utf8(id, pos))) return std::nullopt;
  }
  return CommandRef{std::string(id), CommandParams(std::move(params))};
}

}  // namespace tessaphon::keymap
