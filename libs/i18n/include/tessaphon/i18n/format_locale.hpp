#pragma once
// The user's regional formats (numbers, times, measurement, paper, clock) from the POSIX locale
// variables, which can differ from the language of the messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaphon::i18n {

struct NoGrouping {
  friend bool operator==(NoGrouping, NoGrouping) = default;
};
// Not given (the locale data decides), one character, or no grouping at all.
using GroupSeparator = std::variant<std::monostate, char32_t, NoGrouping>;

enum class MeasurementSystem : std::uint8_t { Metric = 0, UsCustomary = 1 };
enum class PaperSize : std::uint8_t { A4 = 0, UsLetter = 1 };
enum class HourCycle : std::uint8_t { Twelve = 0, TwentyFour = 1, NotGiven = 2 };

struct FormatLocale {
  std::string numeric_tag = "en-US";  // canonical case, "-u-nu-<system>" when one was given
  std::string time_tag = "en-US";     // the same for times, with the calendar
  std::optional<char32_t> decimal_separator;
  GroupSeparator group_separator;
  MeasurementSystem measurement_system = MeasurementSystem::UsCustomary;
  PaperSize paper_size = PaperSize::UsLetter;
  HourCycle hour_cycle = HourCycle::NotGiven;
  friend bool operator==(const FormatLocale&, const FormatLocale&) = default;
};

// The process's record, read from the environment on the first call.
const FormatLocale& format_locale();

// The record built from the environment as it is now (what `format_locale` does once).
FormatLocale format_locale_from_environment();

// The record for one locale text: a POSIX name (lang_REGION.codeset@modifier or @key=value;...)
// or a BCP 47 tag with a "-u-" extension. Unreadable texts give en-US.
FormatLocale parse_format_locale(std::string_view text);

// The variable's value when set, valid UTF-8 and not blank; otherwise `base`.
std::string category_locale(const char* variable, std::string_view base);

// True for C, POSIX and their codeset or modifier forms ("C.UTF-8", "POSIX@euro").
bool is_c_or_posix_locale(std::string_view text);

// The user's preferred locales: LANGUAGE's pieces, then LC_ALL, LC_MESSAGES and LANG, each cut at
// its codeset or modifier with "_" made "-", without duplicates.
std::vector<std::string> preferred_locales();

}  // namespace tessaphon::i18n
