#include "tessaphon/cli/error.hpp"

namespace tessaphon::cli {

std::string_view to_string(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::UnknownArgument:
      return "UnknownArgument";
    case ErrorKind::MissingValue:
      return "MissingValue";
    case ErrorKind::ArgumentRepeated:
      return "ArgumentRepeated";
    case ErrorKind::InvalidValue:
      return "InvalidValue";
    case ErrorKind::ValueValidation:
      return "ValueValidation";
    case ErrorKind::InvalidUtf8:
      return "InvalidUtf8";
    case ErrorKind::DisplayHelp:
      return "DisplayHelp";
    case ErrorKind::DisplayVersion:
      return "DisplayVersion";
  }
  return "UnknownArgument";
}

const std::string* Error::find(ContextKind wanted) const {
  for (const ContextEntry& entry : context)
    if (entry.kind == wanted) return &entry.text;
  return nullptr;
}

std::string* Error::find(ContextKind wanted) {
  for (ContextEntry& entry : context)
    if (entry.kind == wanted) return &entry.text;
  return nullptr;
}

bool Error::use_stderr() const {
  return kind != ErrorKind::DisplayHelp && kind != ErrorKind::DisplayVersion;
}

int Error::exit_code() const {
  return use_stderr() ? 2 : 0;
}

namespace {

std::string quoted(const std::string* text) {
  return "'" + (text ? *text : std::string()) + "'";
}

std::string headline(const Error& e) {
  const std::string* arg = e.find(ContextKind::InvalidArg);
  switch (e.kind) {
    case ErrorKind::UnknownArgument:
      return "unexpected argument " + quoted(arg) + " found";
    case ErrorKind::MissingValue:
      return "a value is required for " + quoted(arg) + " but none was supplied";
    case ErrorKind::ArgumentRepeated:
      if (const std::string* prior = e.find(ContextKind::PriorArg))
        return "the argument " + quoted(arg) + " cannot be used with " + quoted(prior);
      return "the argument " + quoted(arg) + " cannot be used multiple times";
    case ErrorKind::InvalidValue:
    case ErrorKind::ValueValidation: {
      std::string line =
          "invalid value " + quoted(e.find(ContextKind::InvalidValue)) + " for " + quoted(arg);
      if (!e.message.empty()) line += ": " + e.message;
      return line;
    }
    case ErrorKind::InvalidUtf8:
      if (arg != nullptr) return "invalid UTF-8 was detected in the value of " + quoted(arg);
      return "invalid UTF-8 was detected in one or more arguments";
    case ErrorKind::DisplayHelp:
    case ErrorKind::DisplayVersion:
      break;
  }
  return e.message;
}

}  // namespace

std::string Error::render() const {
  if (!use_stderr()) return message;
  std::string out = "error: " + headline(*this) + "\n";
  for (const ContextEntry& entry : context)
    if (entry.kind == ContextKind::Suggested) out += "  tip: " + entry.text + "\n";
  out += "\n";
  if (const std::string* usage = find(ContextKind::Usage)) out += *usage + "\n\n";
  out += "For more information, try '--help'.\n";
  return out;
}

}  // namespace tessaphon::cli
