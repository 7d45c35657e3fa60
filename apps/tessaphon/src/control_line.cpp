#include "control_line.hpp"

#include <vector>

#include <fmt/core.h>

#include "control_server.hpp"
#include "tessaphon/base/json_depth.hpp"

namespace tessaphon::app {

using nlohmann::json;

namespace {

// Builds the parsed value from the reader's events with an explicit stack, refusing to open an
// array or object deeper than the limit. Deep values would make later recursive walks over them
// (copying, writing) run out of stack, so they never get built.
class DepthLimitedBuilder {
 public:
  explicit DepthLimitedBuilder(json& root) : root_(root) {}

  bool null() { return put(json(nullptr)); }
  bool boolean(bool value) { return put(json(value)); }
  bool number_integer(json::number_integer_t value) { return put(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return put(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return put(json(value)); }
  bool string(json::string_t& value) { return put(json(std::move(value))); }
  bool binary(json::binary_t& value) { return put(json(std::move(value))); }
  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool key(json::string_t& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_array() { return close(); }
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    error_ = error.what();
    return false;
  }

  bool too_deep() const { return too_deep_; }
  const std::string& error() const { return error_; }

 private:
  // The slot of the next value: the root, the next element of an array or the member of the
  // last key.
  json& slot() {
    if (stack_.empty()) return root_;
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(json());
      return parent.back();
    }
    return parent[key_];
  }
  bool put(json&& value) {
    slot() = std::move(value);
    return true;
  }
  bool open(json::value_t type) {
    if (stack_.size() >= max_control_json_depth) {
      too_deep_ = true;
      return false;
    }
    json& container = slot();
    container = json(type);
    stack_.push_back(&container);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> stack_;
  json::string_t key_;
  bool too_deep_ = false;
  std::string error_;
};

// The reader's own description, without its "[json.exception.…] " tag.
std::string reader_description(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    const auto end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

}  // namespace

// Reads one request from a line that holds no line feed. The error is the reply's text.
std::expected<ParsedRequest, std::string> parse_request_line(std::string_view line) {
  json value;
  DepthLimitedBuilder builder(value);
  if (!json::sax_parse(line.begin(), line.end(), &builder)) {
    // A line holds no line feed, so every position is on line 1; columns count bytes from 1.
    const std::string description =
        builder.too_deep()
            ? fmt::format("parse error at line 1, column {}: nesting deeper than {} levels",
                          base::find_json_nesting_overflow(line, max_control_json_depth)
                                  .value_or(line.size()) +
                              1,
                          max_control_json_depth)
            : reader_description(builder.error());
    return std::unexpected(fmt::format("bad JSON: {}{}", description, closing));
  }
  // The reader takes a NUL byte for the end of its input, so a value followed by one parses;
  // the line holds more than one JSON value all the same.
  if (const auto nul = line.find('\0'); nul != std::string_view::npos) {
    return std::unexpected(fmt::format(
        "bad JSON: parse error at line 1, column {}: syntax error while parsing value - "
        "unexpected character U+0000; expected end of input{}",
        nul + 1, closing));
  }
  if (!value.is_object())
    return std::unexpected(fmt::format("not a request: expected a JSON object{}", closing));
  const auto method = value.find("method");
  if (method == value.end() || !method->is_string())
    return std::unexpected(fmt::format("not a request: no string `method`{}", closing));

  ParsedRequest request;
  request.method = method->get<std::string>();
  if (const auto id = value.find("id"); id != value.end()) request.id = std::move(*id);
  const auto params = value.find("params");
  request.params = params != value.end() ? std::move(*params) : json::object();
  return request;
}

json error_reply(std::string text) {
  return json{{"error", std::move(text)}, {"ok", false}};
}

json error_reply(std::string text, json id) {
  json reply = error_reply(std::move(text));
  reply["id"] = std::move(id);
  return reply;
}

}  // namespace tessaphon::app
