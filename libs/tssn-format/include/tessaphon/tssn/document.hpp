#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {

// The pretty JSON text of one record (or list of records) on its own, as the session document
// writes it in place. `write_json` overloads live beside each record.
// The header of a session document: the root object's "format_version", all other keys skipped.
// A version that is null, negative or written with a fraction or exponent counts as absent.
struct Head {
  std::optional<std::uint64_t> format_version;
  friend bool operator==(const Head&, const Head&) = default;
};
bool read_json(JsonReader& in, Head& head);
std::expected<Head, ReadError> read_head_from_text(std::string_view text);

template <class T>
std::string to_json_text(const T& value) {
  JsonWriter writer;
  write_json(writer, value);
  return writer.text();
}

// One record read from a whole text: its value, then nothing but white space.
template <class T>
std::expected<T, ReadError> from_json_text(std::string_view text) {
  JsonReader reader(text);
  T value{};
  if (!read_json(reader, value) || !reader.finish()) return std::unexpected(reader.take_error());
  return value;
}

}  // namespace tessaphon::tssn
