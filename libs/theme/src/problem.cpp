#include "tessaphon/theme/problem.hpp"

#include <fmt/format.h>
#include <charconv>

namespace tessaphon::theme {
namespace {

constexpr std::uint64_t kTextLimit = 262144;
constexpr int kNewestSchemaVersion = 1;

// The shortest fixed form that reads back as the same float: 0.5, 1, 32.
std::string short_float(float value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string join(const std::vector<std::string>& names, std::string_view separator) {
  std::string out;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (index > 0) out += separator;
    out += names[index];
  }
  return out;
}

}  // namespace

ProblemDetail problem(ThemeProblemKind kind) {
  ProblemDetail detail;
  detail.kind = kind;
  return detail;
}

ProblemDetail problem_expected(ThemeProblemKind kind, std::string_view expected) {
  ProblemDetail detail = problem(kind);
  detail.expected = expected;
  return detail;
}

std::string problem_message(const ProblemDetail& detail) {
  using K = ThemeProblemKind;
  switch (detail.kind) {
    case K::TextTooLong:
      return fmt::format("file is {} bytes; the limit is {}", detail.number, kTextLimit);
    case K::NotJson:
      return "not JSON: " + detail.text;
    case K::NotAnObject:
      return "not a JSON object";
    case K::WrongSchema:
      return "schema is " + quoted_text(detail.text) + ", not " + quoted_text(detail.expected);
    case K::SchemaVersionTooNew:
      return fmt::format("schema_version {} is newer than {}", detail.number, kNewestSchemaVersion);
    case K::BadSchemaVersion:
      return "not a positive integer";
    case K::Missing:
      return "missing";
    case K::WrongType:
    case K::NotAccepted:
      return "expected " + std::string(detail.expected);
    case K::NotAColour:
      return "not a colour";
    case K::BadIdentifier:
      return id_problem_message(detail.id);
    case K::BadAppId:
      return "not an app id: use 2 to 64 of a-z, 0-9, '.', '_' or '-', starting with a-z or 0-9";
    case K::UnknownToken:
      return "unknown token";
    case K::ModeLeftOut:
      return "the theme's variants leave this mode out";
    case K::SeedsOutOfPlace:
      return "seeds are set in the theme's own light and dark maps only";
    case K::ReferenceToNoRole:
      return "reference {" + detail.text + "} names no token";
    case K::ReferenceCycle:
      return "references form a cycle: " + join(detail.names, " -> ");
    case K::NeverSettles:
      return "references depend on themselves through derivation and never settle: " +
             join(detail.names, ", ");
    case K::OutOfRange:
      return "outside " + short_float(detail.low) + " to " + short_float(detail.high);
    case K::OrderingBroken:
      return "must be " + std::string(detail.expected);
    case K::TranslucentSurface:
      return "surfaces must be opaque";
  }
  return {};
}

std::string format_problem_path(const std::vector<std::string>& path) {
  std::string out;
  for (std::size_t index = 0; index < path.size(); ++index) {
    if (index > 0) out += '.';
    const std::string& segment = path[index];
    if (segment.empty() || segment.find('.') != std::string::npos) {
      out += '"' + segment + '"';
    } else {
      out += segment;
    }
  }
  return out;
}

std::string format_problem(const ThemeProblem& problem) {
  if (problem.path.empty()) return problem_message(problem.detail);
  return format_problem_path(problem.path) + ": " + problem_message(problem.detail);
}

std::string format_problem_list(const std::vector<ThemeProblem>& problems) {
  std::string out;
  for (std::size_t index = 0; index < problems.size(); ++index) {
    if (index > 0) out += '\n';
    out += format_problem(problems[index]);
  }
  return out;
}

}  // namespace tessaphon::theme
