#include "json_text.hpp"

#include <fmt/format.h>

#include "tessaphon/base/json_depth.hpp"

namespace tessaphon::theme {
namespace {

using nlohmann::json;

constexpr std::size_t kNestingLimit = 127;

std::string position_suffix(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t index = 0; index < offset; ++index) {
    if (text[index] == '\n') {
      ++line;
      line_start = index + 1;
    }
  }
  return fmt::format(" at line {} column {}", line, offset - line_start + 1);
}

// The library's description without its exception tag and its own position prefix, which the
// caller replaces with a line and column counted from the byte offset.
std::string plain_description(std::string_view what) {
  if (what.starts_with('[')) {
    if (const auto close = what.find("] "); close != std::string_view::npos)
      what.remove_prefix(close + 2);
  }
  if (what.starts_with("parse error")) {
    if (const auto colon = what.find(": "); colon != std::string_view::npos) {
      what.remove_prefix(colon + 2);
    }
  }
  return std::string(what);
}

// The tree builder of the library, remembering where and why parsing stopped instead of
// throwing, so that every failure (number overflow included) carries its byte position.
class RecordingParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  explicit RecordingParser(json& root) : json_sax_dom_parser(root, false) {}
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& ex) {
    failed = true;
    failure_position = position;
    description = plain_description(ex.what());
    return false;
  }
  bool failed = false;
  std::size_t failure_position = 0;
  std::string description;
};

}  // namespace

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::expected<json, std::string> parse_document_json(std::string_view text) {
  if (const auto offset = base::find_json_nesting_overflow(text, kNestingLimit)) {
    return std::unexpected(fmt::format("nesting deeper than {} levels", kNestingLimit) +
                           position_suffix(text, *offset));
  }
  json root;
  RecordingParser parser(root);
  const bool ok =
      json::sax_parse(text.begin(), text.end(), &parser, json::input_format_t::json, true);
  if (!ok || parser.failed) {
    // The library counts the byte it stopped on from 1.
    const std::size_t offset = parser.failure_position > 0 ? parser.failure_position - 1 : 0;
    return std::unexpected(parser.description + position_suffix(text, offset));
  }
  return root;
}

std::optional<double> number_value(const json& value) {
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return std::nullopt;
}

namespace {

std::vector<ThemeProblem> single_problem(std::vector<std::string> path, ProblemDetail detail) {
  return {ThemeProblem{std::move(path), std::move(detail)}};
}

}  // namespace

std::expected<json, std::vector<ThemeProblem>> open_versioned_document(
    std::string_view text, std::string_view schema_name) {
  using K = ThemeProblemKind;
  if (text.size() > kDocumentLimit) {
    ProblemDetail detail = problem(K::TextTooLong);
    detail.number = text.size();
    return std::unexpected(single_problem({}, std::move(detail)));
  }
  auto parsed = parse_document_json(without_byte_order_mark(text));
  if (!parsed) {
    ProblemDetail detail = problem(K::NotJson);
    detail.text = std::move(parsed.error());
    return std::unexpected(single_problem({}, std::move(detail)));
  }
  json& root = *parsed;
  if (!root.is_object()) return std::unexpected(single_problem({}, problem(K::NotAnObject)));
  const auto schema = root.find("schema");
  if (schema == root.end()) return std::unexpected(single_problem({"schema"}, problem(K::Missing)));
  if (!schema->is_string()) {
    return std::unexpected(single_problem({"schema"}, problem_expected(K::WrongType, "a string")));
  }
  if (schema->get_ref<const std::string&>() != schema_name) {
    ProblemDetail detail = problem_expected(K::WrongSchema, schema_name);
    detail.text = schema->get<std::string>();
    return std::unexpected(single_problem({"schema"}, std::move(detail)));
  }
  const auto version = root.find("schema_version");
  if (version == root.end() || !version->is_number_unsigned() ||
      version->get<std::uint64_t>() == 0) {
    return std::unexpected(single_problem({"schema_version"}, problem(K::BadSchemaVersion)));
  }
  if (version->get<std::uint64_t>() > 1) {
    ProblemDetail detail = problem(K::SchemaVersionTooNew);
    detail.number = version->get<std::uint64_t>();
    return std::unexpected(single_problem({"schema_version"}, std::move(detail)));
  }
  return std::move(root);
}

}  // namespace tessaphon::theme
