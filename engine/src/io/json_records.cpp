#include "tessaphon/engine/io/json_records.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/host/io_error.hpp"
#include "tessaphon/tssn/text_limits.hpp"

namespace tessaphon::engine {

namespace {

using tssn::JsonReader;
using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<Named> kNamedFields[] = {
    {"name", Rule::Required, [](JsonReader& in, Named& n) { return in.read_string(n.name); }},
};
constexpr JsonReader::Record<Named> kNamedRecord{"struct Named", "struct Named with 1 element", kNamedFields};

bool read_lane(JsonReader& in, std::vector<tssn::Clip>& lane) {
  return in.read_list(lane, [](JsonReader& r, tssn::Clip& clip) { return read_json(r, clip); });
}

constexpr JsonReader::Field<GroupFile> kGroupFileFields[] = {
    {"format", Rule::Required, [](JsonReader& in, GroupFile& g) { return in.read_string(g.format); }},
    {"version", Rule::Required, [](JsonReader& in, GroupFile& g) { return in.read_u32(g.version); }},
    {"sample_rate", Rule::Required, [](JsonReader& in, GroupFile& g) { return in.read_u32(g.sample_rate); }},
    {"length", Rule::Required, [](JsonReader& in, GroupFile& g) { return in.read_i64(g.length); }},
    {"lanes", Rule::Required, [](JsonReader& in, GroupFile& g) { return in.read_list(g.lanes, read_lane); }},
    {"audio", Rule::Required,
     [](JsonReader& in, GroupFile& g) {
       return in.read_id_map(g.audio, [](JsonReader& r, std::string& path) { return r.read_string(path); });
     }},
};
constexpr JsonReader::Record<GroupFile> kGroupFileRecord{"struct GroupFile", "struct GroupFile with 6 elements",
                                                         kGroupFileFields};

// The number that `read_any_number` just accepted, kept in the narrowest of the three forms.
Json number_value(std::string_view token, std::optional<std::uint64_t> unsigned_value) {
  if (unsigned_value) return Json(*unsigned_value);
  const bool integral = token.find_first_of(".eE") == std::string_view::npos;
  if (integral) {
    std::int64_t value = 0;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
    // "-0" stays a float: an integer has no negative zero.
    if (r.ec == std::errc() && value != 0) return Json(value);
  }
  double value = 0.0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  // The reader has refused numbers too large for a double already; what remains out of range is
  // too small and reads as zero.
  if (r.ec == std::errc::result_out_of_range) value = token.starts_with('-') ? -0.0 : 0.0;
  return Json(value);
}

// Reads one value at the reader into `slot`. A container is left open (and `opened` set): its
// elements are read by the caller's loop, never by recursion.
bool read_value_start(JsonReader& in, std::string_view text, Json& slot, bool& opened) {
  opened = false;
  const int c = in.peek_token();
  switch (c) {
    case '[':
      if (!in.begin_list()) return false;
      slot = Json::array();
      opened = true;
      return true;
    case '{':
      if (!in.begin_map()) return false;
      slot = Json::object();
      opened = true;
      return true;
    case '"': {
      std::string s;
      if (!in.read_string(s)) return false;
      slot = std::move(s);
      return true;
    }
    case 't':
    case 'f': {
      bool b = false;
      if (!in.read_bool(b)) return false;
      slot = b;
      return true;
    }
    case 'n': {
      if (!in.read_unit()) return false;
      slot = nullptr;
      return true;
    }
    default:
      break;
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    const std::size_t start = in.position();
    std::optional<std::uint64_t> unsigned_value;
    if (!in.read_any_number(unsigned_value)) return false;
    slot = number_value(text.substr(start, in.position() - start), unsigned_value);
    return true;
  }
  return in.fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
}

}  // namespace

bool read_json(JsonReader& in, Named& named) { return in.read_record(kNamedRecord, named); }

bool read_json(JsonReader& in, GroupFile& file) { return in.read_record(kGroupFileRecord, file); }

std::expected<Named, tssn::ReadError> read_named_json(base::FileHandle file) {
  std::string text;
  char buffer[8192];
  while (text.size() < tssn::kSessionTextLimit) {
    const std::size_t want = std::min<std::size_t>(sizeof buffer, tssn::kSessionTextLimit - text.size());
    const ssize_t n = ::read(file.fd(), buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(tssn::ReadError{host::os_error_text(errno), 0, 0});
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  file.close();
  return parse_json_record<Named>(text);
}

std::expected<Json, tssn::ReadError> parse_json_value(std::string_view bytes) {
  JsonReader in(bytes);
  struct Open {
    Json* container;
  };
  std::vector<Open> stack;
  Json root;
  bool opened = false;
  if (!read_value_start(in, bytes, root, opened)) return std::unexpected(in.take_error());
  if (opened) stack.push_back({&root});
  while (!stack.empty()) {
    Json& top = *stack.back().container;
    bool more = false;
    Json* slot = nullptr;
    if (top.is_array()) {
      if (!in.next_element(more)) return std::unexpected(in.take_error());
      if (!more) {
        in.leave();
        stack.pop_back();
        continue;
      }
      slot = &top.emplace_back();
    } else {
      std::string_view key;
      if (!in.next_key(more, key)) return std::unexpected(in.take_error());
      if (!more) {
        stack.pop_back();
        continue;
      }
      // A key given again replaces the value it had.
      slot = &top[std::string(key)];
    }
    if (!read_value_start(in, bytes, *slot, opened)) return std::unexpected(in.take_error());
    if (opened) stack.push_back({slot});
  }
  if (!in.finish()) return std::unexpected(in.take_error());
  return root;
}

std::expected<GroupFile, tssn::ReadError> parse_group_file(std::string_view bytes) {
  return parse_json_record<GroupFile>(bytes);
}

}  // namespace tessaphon::engine
