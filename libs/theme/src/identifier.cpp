#include "tessaphon/theme/identifier.hpp"

#include <unicode/uchar.h>

#include <fmt/format.h>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::theme {
namespace {

constexpr std::size_t kShortestId = 2;
constexpr std::size_t kLongestId = 64;

bool is_first_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool is_later_character(char c) {
  return is_first_character(c) || c == '-' || c == '.' || c == '_';
}

bool shows_as_itself(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (!u_isprint(cp)) return false;
  const auto category = static_cast<UCharCategory>(u_charType(cp));
  return category != U_NON_SPACING_MARK && category != U_ENCLOSING_MARK &&
         category != U_COMBINING_SPACING_MARK;
}

void append_escaped(std::string& out, char32_t c, char quote) {
  switch (c) {
    case U'\t':
      out += "\\t";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\0':
      out += "\\0";
      return;
    case U'\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (c == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
  } else if (shows_as_itself(c)) {
    base::append_utf8(out, c);
  } else {
    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  }
}

}  // namespace

std::optional<IdProblem> check_identifier(std::string_view text) {
  if (text.size() < kShortestId || text.size() > kLongestId) {
    return IdProblem{IdProblem::Kind::WrongLength, 0};
  }
  if (!is_first_character(text.front())) return IdProblem{IdProblem::Kind::WrongFirstCharacter, 0};
  for (std::size_t pos = 1; pos < text.size();) {
    if (is_later_character(text[pos])) {
      ++pos;
      continue;
    }
    return IdProblem{IdProblem::Kind::BadCharacter, base::decode_utf8(text, pos)};
  }
  return std::nullopt;
}

std::expected<Identifier, IdProblem> parse_identifier(std::string_view text) {
  if (const auto problem = check_identifier(text)) return std::unexpected(*problem);
  return Identifier(std::make_shared<const std::string>(text));
}

std::string id_problem_message(const IdProblem& problem) {
  switch (problem.kind) {
    case IdProblem::Kind::WrongLength:
      return fmt::format("a theme id has {} to {} characters", kShortestId, kLongestId);
    case IdProblem::Kind::WrongFirstCharacter:
      return "a theme id starts with a-z or 0-9";
    case IdProblem::Kind::BadCharacter:
      return "a theme id can't contain " + quoted_character(problem.character) +
             "; use a-z, 0-9, '.', '_' or '-'";
  }
  return {};
}

std::string quoted_character(char32_t c) {
  std::string out = "'";
  append_escaped(out, c, '\'');
  out += '\'';
  return out;
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();)
    append_escaped(out, base::decode_utf8(text, pos), '"');
  out += '"';
  return out;
}

}  // namespace tessaphon::theme
