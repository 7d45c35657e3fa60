#include "tessaphon/i18n/format_locale.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::i18n {
namespace {

constexpr std::size_t kMaxLocaleChars = 64;

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool all_of(std::string_view text, bool (*test)(char)) {
  return std::all_of(text.begin(), text.end(), test);
}
bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string ascii_upper_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool iequals(std::string_view a, std::string_view b) { return base::ascii_lower(a) == base::ascii_lower(b); }

std::string_view trim_ascii_and_unicode(std::string_view text) {
  return base::is_valid_utf8(text) ? base::trim_unicode_whitespace(text) : text;
}

struct ParsedLocale {
  std::string language;
  std::string script;
  std::string region;
  std::string numbering;
  std::string calendar;
  std::optional<MeasurementSystem> measurement;
  HourCycle hour_cycle = HourCycle::NotGiven;
};

bool in_list(std::string_view region, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), region) != list.end();
}

FormatLocale build_record(const ParsedLocale& parsed) {
  FormatLocale record;
  std::string tag = parsed.language;
  for (const auto* part : {&parsed.script, &parsed.region}) {
    if (!part->empty()) tag += "-" + *part;
  }
  if (!parsed.numbering.empty()) tag += "-u-nu-" + parsed.numbering;
  record.numeric_tag = tag;
  record.time_tag = tag;
  if (!parsed.calendar.empty())
    record.time_tag += (parsed.numbering.empty() ? "-u-ca-" : "-ca-") + parsed.calendar;
  if (parsed.measurement)
    record.measurement_system = *parsed.measurement;
  else
    record.measurement_system = in_list(parsed.region, {"LR", "MM", "US"})
                                    ? MeasurementSystem::UsCustomary
                                    : MeasurementSystem::Metric;
  record.paper_size = in_list(parsed.region, {"BZ", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA",
                                              "PH", "PR", "SV", "US", "VE"})
                          ? PaperSize::UsLetter
                          : PaperSize::A4;
  record.hour_cycle = parsed.hour_cycle;
  return record;
}

FormatLocale fallback_record() {
  ParsedLocale parsed;
  parsed.language = "en";
  parsed.region = "US";
  return build_record(parsed);
}

FormatLocale c_record() {
  FormatLocale record = fallback_record();
  record.measurement_system = MeasurementSystem::Metric;
  record.paper_size = PaperSize::A4;
  record.decimal_separator = U'.';
  record.group_separator = NoGrouping{};
  return record;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) base::decode_utf8(text, pos);
  return text.substr(0, pos);
}

std::vector<std::string_view> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find_first_of(separators, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

using Keyword = std::pair<std::string, std::string>;

void apply_keywords(ParsedLocale& parsed, const std::vector<Keyword>& keywords) {
  auto valid_code = [](std::string_view value) {
    return value.size() >= 3 && value.size() <= 8 && all_of(value, is_ascii_alnum);
  };
  for (const auto& [key, value] : keywords) {
    if (key == "ms") {
      if (value == "metric" || value == "uksystem") parsed.measurement = MeasurementSystem::Metric;
      if (value == "ussystem") parsed.measurement = MeasurementSystem::UsCustomary;
    } else if (key == "hc") {
      if (value == "h11" || value == "h12") parsed.hour_cycle = HourCycle::Twelve;
      if (value == "h23" || value == "h24") parsed.hour_cycle = HourCycle::TwentyFour;
    } else if (key == "nu") {
      if (valid_code(value)) parsed.numbering = value;
    } else if (key == "ca") {
      if (valid_code(value) && parsed.calendar.empty()) parsed.calendar = value;
    } else if (key == "rg") {
      if (value.size() == 6 && value.ends_with("zzzz") && is_ascii_alpha(value[0]) &&
          is_ascii_alpha(value[1]))
        parsed.region = ascii_upper_text(value.substr(0, 2));
    }
  }
}

std::optional<std::string> usable_variable(const char* name) {
  auto value = base::env_bytes(name);
  if (!value || !base::is_valid_utf8(*value)) return std::nullopt;
  if (base::trim_unicode_whitespace(*value).empty()) return std::nullopt;
  return value;
}

}  // namespace

bool is_c_or_posix_locale(std::string_view text) {
  const std::size_t cut = text.find_first_of("@.");
  const std::string_view name = trim_ascii_and_unicode(text.substr(0, cut));
  return iequals(name, "c") || iequals(name, "posix");
}

FormatLocale parse_format_locale(std::string_view whole) {
  const std::string_view text = first_chars(whole, kMaxLocaleChars);
  const std::size_t at = text.find('@');
  const std::string_view locale_part = text.substr(0, at);
  const std::string_view keyword_part =
      at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
  const std::string_view name = trim_ascii_and_unicode(locale_part.substr(0, locale_part.find('.')));
  if (is_c_or_posix_locale(name)) return c_record();

  const auto pieces = split_any(name, "_-");
  const std::string_view language = pieces.front();
  if (language.size() < 2 || language.size() > 3 || !all_of(language, is_ascii_alpha))
    return is_c_or_posix_locale(whole) ? c_record() : fallback_record();
  ParsedLocale parsed;
  parsed.language = base::ascii_lower(language);

  std::vector<Keyword> keywords;
  std::size_t i = 1;
  for (; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    if (piece.size() == 1) {
      if (piece == "u" || piece == "U") {
        ++i;
        break;
      }
      i = pieces.size();
      break;
    }
    if (!parsed.region.empty()) continue;
    if (piece.size() == 4 && all_of(piece, is_ascii_alpha) && parsed.script.empty()) {
      parsed.script = base::ascii_lower(piece);
      parsed.script[0] = ascii_upper(parsed.script[0]);
    } else if ((piece.size() == 2 && all_of(piece, is_ascii_alpha)) ||
               (piece.size() == 3 && all_of(piece, is_ascii_digit))) {
      parsed.region = ascii_upper_text(piece);
    }
  }
  // The "-u-" extension: two-character keys, each followed by its first value.
  std::optional<Keyword> current;
  for (; i < pieces.size(); ++i) {
    const std::string piece = base::ascii_lower(pieces[i]);
    if (piece.size() == 1) break;
    if (piece.size() == 2) {
      if (current && !current->second.empty()) keywords.push_back(*current);
      current = Keyword{piece, ""};
    } else if (current && current->second.empty()) {
      current->second = piece;
    }
  }
  if (current && !current->second.empty()) keywords.push_back(*current);

  if (at != std::string_view::npos) {
    for (const auto item : split_any(keyword_part, ";")) {
      if (iequals(item, "latin")) {
        parsed.script = "Latn";
      } else if (iequals(item, "cyrillic")) {
        parsed.script = "Cyrl";
      } else if (const auto eq = item.find('='); eq != std::string_view::npos) {
        std::string key = base::ascii_lower(trim_ascii_and_unicode(item.substr(0, eq)));
        std::string value = base::ascii_lower(trim_ascii_and_unicode(item.substr(eq + 1)));
        if (key == "calendar") key = "ca";
        if (key == "numbers") key = "nu";
        keywords.emplace_back(std::move(key), std::move(value));
      }
    }
  }
  apply_keywords(parsed, keywords);
  if (parsed.language == "en" && parsed.region.empty()) parsed.region = "US";
  return build_record(parsed);
}

std::string category_locale(const char* variable, std::string_view base) {
  if (auto value = usable_variable(variable)) return std::move(*value);
  return std::string(base);
}

std::vector<std::string> preferred_locales() {
  std::vector<std::string> raw;
  if (auto language = base::env_bytes("LANGUAGE"); language && base::is_valid_utf8(*language)) {
    for (const auto piece : split_any(*language, ":")) raw.emplace_back(piece);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto value = base::env_bytes(name); value && base::is_valid_utf8(*value))
      raw.push_back(std::move(*value));
  }
  std::vector<std::string> list;
  for (const auto& entry : raw) {
    std::string cut = entry.substr(0, entry.find_first_of(".@"));
    std::replace(cut.begin(), cut.end(), '_', '-');
    if (cut.empty() || std::find(list.begin(), list.end(), cut) != list.end()) continue;
    list.push_back(std::move(cut));
  }
  return list;
}

FormatLocale format_locale_from_environment() {
  if (auto all = usable_variable("LC_ALL")) return parse_format_locale(*all);
  std::string base;
  if (auto lang = usable_variable("LANG"); lang && !is_c_or_posix_locale(*lang)) {
    base = std::move(*lang);
  } else {
    const auto preferred = preferred_locales();
    if (!preferred.empty()) base = preferred.front();
  }
  FormatLocale record;
  const FormatLocale time = parse_format_locale(category_locale("LC_TIME", base));
  record.time_tag = time.time_tag;
  record.hour_cycle = time.hour_cycle;
  record.measurement_system =
      parse_format_locale(category_locale("LC_MEASUREMENT", base)).measurement_system;
  record.paper_size = parse_format_locale(category_locale("LC_PAPER", base)).paper_size;
  const FormatLocale numeric = parse_format_locale(category_locale("LC_NUMERIC", base));
  record.numeric_tag = numeric.numeric_tag;
  record.decimal_separator = numeric.decimal_separator;
  record.group_separator = numeric.group_separator;
  return record;
}

const FormatLocale& format_locale() {
  static const FormatLocale record = format_locale_from_environment();
  return record;
}

}  // namespace tessaphon::i18n
