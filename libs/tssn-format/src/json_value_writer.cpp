#include "tessaphon/tssn/json_value_writer.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::tssn {

namespace {

void write_text(JsonWriter& out, const std::string& text) {
  if (base::is_valid_utf8(text)) {
    out.value(std::string_view(text));
  } else {
    out.value(std::string_view(base::to_utf8_lossy(text)));
  }
}

}  // namespace

void write_json_value(JsonWriter& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  if (out.failed()) return;
  switch (value.type()) {
    case Type::object:
      out.begin_object();
      for (const auto& [key, member] : value.items()) {
        if (out.failed()) return;
        if (base::is_valid_utf8(key)) {
          out.key(key);
        } else {
          out.key(base::to_utf8_lossy(key));
        }
        write_json_value(out, member);
      }
      out.end_object();
      return;
    case Type::array:
      out.begin_array();
      for (const auto& element : value) {
        if (out.failed()) return;
        write_json_value(out, element);
      }
      out.end_array();
      return;
    case Type::string:
      write_text(out, value.get_ref<const std::string&>());
      return;
    case Type::boolean:
      out.value(value.get<bool>());
      return;
    case Type::number_unsigned:
      out.value_u64(value.get<std::uint64_t>());
      return;
    case Type::number_integer:
      out.value_i64(value.get<std::int64_t>());
      return;
    case Type::number_float:
      out.value_f64(value.get<double>(), false);
      return;
    default:  // null, and the binary and discarded forms no engine value holds
      out.value_null();
      return;
  }
}

}  // namespace tessaphon::tssn
