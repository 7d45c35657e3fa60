#pragma once
#include <compare>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::theme {

// Why a text is not an identifier.
struct IdProblem {
  enum class Kind : std::uint8_t { WrongLength, WrongFirstCharacter, BadCharacter };
  Kind kind = Kind::WrongLength;
  char32_t character = 0;  // the first refused character after the first, for `BadCharacter`
  friend bool operator==(const IdProblem&, const IdProblem&) = default;
};

// An accepted identifier text, shared by every copy (the count is atomic).
class Identifier {
 public:
  Identifier() = default;
  std::string_view text() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  long use_count() const { return text_.use_count(); }
  friend bool operator==(const Identifier& a, const Identifier& b) { return a.text() == b.text(); }
  friend std::strong_ordering operator<=>(const Identifier& a, const Identifier& b) {
    return a.text().compare(b.text()) <=> 0;
  }

 private:
  friend std::expected<Identifier, IdProblem> parse_identifier(std::string_view text);
  explicit Identifier(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
  std::shared_ptr<const std::string> text_;
};

// 2 to 64 bytes of a-z, 0-9, '.', '_' and '-', starting with a-z or 0-9.
std::optional<IdProblem> check_identifier(std::string_view text);
std::expected<Identifier, IdProblem> parse_identifier(std::string_view text);
std::string id_problem_message(const IdProblem& problem);

// `c` between single quotes, escaped as a character literal.
std::string quoted_character(char32_t c);
// `text` between double quotes, escaped likewise.
std::string quoted_text(std::string_view text);

}  // namespace tessaphon::theme
