#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::cli {

enum class ErrorKind : std::uint8_t {
  UnknownArgument,
  MissingValue,
  ArgumentRepeated,
  InvalidValue,     // the parser itself refuses the value (a flag given "=value")
  ValueValidation,  // a value rule or the caller refuses the value
  InvalidUtf8,
  DisplayHelp,     // not a failure: `message` holds the help text
  DisplayVersion,  // not a failure: `message` holds the version line
};

std::string_view to_string(ErrorKind kind);

enum class ContextKind : std::uint8_t {
  InvalidArg,    // the argument as `Arg::display` names it, or an environment variable's name
  PriorArg,      // the other party of a conflict
  InvalidValue,  // the value as the user wrote it
  Suggested,     // one tip line; there may be several
  Usage,         // the usage line with its title
};

struct ContextEntry {
  ContextKind kind;
  std::string text;
  friend bool operator==(const ContextEntry&, const ContextEntry&) = default;
};

// A parse failure, or a request for help or the version. The parser neither prints nor exits:
// the caller writes `render()` to `use_stderr() ? stderr : stdout` and exits with `exit_code()`.
struct Error {
  ErrorKind kind = ErrorKind::UnknownArgument;
  std::vector<ContextEntry> context;
  // The value rule's reason; for help and version, the whole text to print.
  std::string message;

  // The first entry of `kind`, or nullptr.
  const std::string* find(ContextKind kind) const;
  std::string* find(ContextKind kind);

  // "error: …", any "  tip: …" lines, a blank line, the usage line and a blank line when there
  // is one, and the pointer to --help; for help and version, `message` as it is.
  std::string render() const;
  bool use_stderr() const;
  int exit_code() const;  // 0 for help and version, 2 otherwise

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace tessaphon::cli
