#pragma once
// JSON that the engine reads outside the session document: the name of an autosaved session,
// generic values of preset files and clip-group files. They follow the session reader's rules:
// keys in any order and matched exactly, unknown keys skipped, a repeated key refused, required
// keys checked at the closing brace, records also as arrays of their values, only white space
// after the value, and every error placed at a line and column.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/json_reader.hpp"

namespace tessaphon::engine {

// The one key of a session document that the autosave listing needs.
struct Named {
  std::string name;
  friend bool operator==(const Named&, const Named&) = default;
};

// A clip-group file: the clips of some clip groups, lane by lane, and the audio files they play,
// by source id, relative to the file's folder.
struct GroupFile {
  std::string format;
  std::uint32_t version = 0;
  std::uint32_t sample_rate = 0;
  std::int64_t length = 0;
  std::vector<std::vector<tssn::Clip>> lanes;
  std::map<std::uint64_t, std::string> audio;  // a repeated id keeps its later path
  friend bool operator==(const GroupFile&, const GroupFile&) = default;
};

bool read_json(tssn::JsonReader& in, Named& named);
bool read_json(tssn::JsonReader& in, GroupFile& file);

// Reads the whole of `file` (at most 256 MiB, 8 KiB at a time) as a session document and keeps
// only its "name"; every other key is checked for well-formedness and skipped, so a document that
// the session reader refuses still gives its name. The file is closed when the call returns. A
// failed read is an error without a position.
std::expected<Named, tssn::ReadError> read_named_json(base::FileHandle file);

// A generic value: numbers as unsigned, negative or floating (fractions, exponents and integers
// out of 64-bit range), objects with their keys in byte order, where a repeated key replaces
// the earlier value. Nesting beyond 127 open levels is refused; nothing here recurses.
std::expected<Json, tssn::ReadError> parse_json_value(std::string_view bytes);

std::expected<GroupFile, tssn::ReadError> parse_group_file(std::string_view bytes);

// A whole text holding one value of `T`, then nothing but white space.
template <class T>
std::expected<T, tssn::ReadError> parse_json_record(std::string_view bytes) {
  tssn::JsonReader reader(bytes);
  T value{};
  if (!read_json(reader, value) || !reader.finish()) return std::unexpected(reader.take_error());
  return value;
}

}  // namespace tessaphon::engine
