#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/theme/identifier.hpp"

namespace tessaphon::theme {

enum class ThemeProblemKind : std::uint8_t {
  TextTooLong = 0,
  NotJson = 1,
  NotAnObject = 2,
  WrongSchema = 3,
  SchemaVersionTooNew = 4,
  BadSchemaVersion = 5,
  Missing = 6,
  WrongType = 7,
  NotAccepted = 8,
  NotAColour = 9,
  BadIdentifier = 10,
  BadAppId = 11,
  UnknownToken = 12,
  ModeLeftOut = 13,
  SeedsOutOfPlace = 14,
  ReferenceToNoRole = 15,
  ReferenceCycle = 16,
  NeverSettles = 17,
  OutOfRange = 18,
  OrderingBroken = 19,
  TranslucentSurface = 20,
};

// The payload a kind carries; only the members of the kind are meaningful.
struct ProblemDetail {
  ThemeProblemKind kind = ThemeProblemKind::Missing;
  std::uint64_t number = 0;        // length (0) or found version (4)
  std::string text;                // reader message (1), found schema (3), reference (15)
  std::string_view expected;       // expected schema (3) or expected-text (7, 8, 19)
  IdProblem id{};                  // (10)
  std::vector<std::string> names;  // role names (16, 17)
  float low = 0.0f;                // bounds (18)
  float high = 0.0f;
  friend bool operator==(const ProblemDetail&, const ProblemDetail&) = default;
};

struct ThemeProblem {
  std::vector<std::string> path;  // outermost member first; empty for the text as a whole
  ProblemDetail detail;
  ThemeProblemKind kind() const { return detail.kind; }
  friend bool operator==(const ThemeProblem&, const ThemeProblem&) = default;
};

std::string problem_message(const ProblemDetail& detail);
// Segments joined with "."; a segment that holds a "." or is empty goes between double quotes.
std::string format_problem_path(const std::vector<std::string>& path);
std::string format_problem(const ThemeProblem& problem);
std::string format_problem_list(const std::vector<ThemeProblem>& problems);

// What a reader records problems through: each problem's path is the stack of member names at
// the moment it is recorded.
class ProblemCollector {
 public:
  void push(std::string_view segment) { stack_.emplace_back(segment); }
  void pop() { stack_.pop_back(); }
  void record(ProblemDetail detail) { problems_.push_back({stack_, std::move(detail)}); }
  void record_at(std::vector<std::string> path, ProblemDetail detail) {
    problems_.push_back({std::move(path), std::move(detail)});
  }
  std::size_t count() const { return problems_.size(); }
  bool recorded_since(std::size_t count) const { return problems_.size() > count; }
  std::vector<ThemeProblem> take() { return std::move(problems_); }

 private:
  std::vector<std::string> stack_;
  std::vector<ThemeProblem> problems_;
};

// Shorthands for the payloads.
ProblemDetail problem(ThemeProblemKind kind);
ProblemDetail problem_expected(ThemeProblemKind kind, std::string_view expected);

}  // namespace tessaphon::theme
