#include "tessaphon/i18n/negotiation.hpp"

#include <algorithm>
#include <initializer_list>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/i18n/catalog.hpp"

namespace tessaphon::i18n {
namespace {

constexpr std::size_t kMaxCandidateBytes = 128;

struct LikelyScript {
  std::string_view language;
  std::initializer_list<std::string_view> regions;
  std::string_view script;
};

const LikelyScript kLikelyScripts[] = {
    {"az", {"iq", "ir"}, "arab"},
    {"az", {"ru"}, "cyrl"},
    {"ha", {"cm", "sd"}, "arab"},
    {"kk", {"af", "cn", "ir", "mn"}, "arab"},
    {"ku", {"iq", "ir", "lb"}, "arab"},
    {"ku", {"am", "az", "ge", "tm"}, "cyrl"},
    {"ky", {"cn"}, "arab"},
    {"ky", {"tr"}, "latn"},
    {"ms", {"cc"}, "arab"},
    {"pa", {"pk"}, "arab"},
    {"sd", {"in"}, "deva"},
    {"sr", {"me", "ro", "tr"}, "latn"},
    {"tg", {"pk"}, "arab"},
    {"ug", {"kz", "mn"}, "cyrl"},
    {"uz", {"af"}, "arab"},
    {"uz", {"cn"}, "cyrl"},
    {"yue", {"cn"}, "hans"},
    {"zh", {"au", "bn", "gb", "gf", "hk", "id", "mo", "pa", "pf", "ph", "sr", "th", "tw", "us",
            "vn"},
     "hant"},
};

std::optional<std::string_view> default_script(std::string_view language) {
  struct Entry {
    std::initializer_list<std::string_view> languages;
    std::string_view script;
  };
  static const Entry kDefaults[] = {
      {{"be", "kk", "ky", "mn", "sr", "tg"}, "cyrl"},
      {{"zh"}, "hans"},
      {{"az", "bs", "ha", "ku", "ms", "uz"}, "latn"},
      {{"ks", "sd", "ug"}, "arab"},
      {{"pa"}, "guru"},
  };
  for (const auto& entry : kDefaults) {
    if (std::find(entry.languages.begin(), entry.languages.end(), language) !=
        entry.languages.end())
      return entry.script;
  }
  return std::nullopt;
}

bool all_ascii(std::string_view text, bool digits) {
  return std::all_of(text.begin(), text.end(), [digits](char c) {
    return digits ? (c >= '0' && c <= '9') : (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

bool is_region(std::string_view subtag) {
  return (subtag.size() == 2 && all_ascii(subtag, false)) ||
         (subtag.size() == 3 && all_ascii(subtag, true));
}

std::string join(std::span<const std::string> parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '-';
    out += parts[i];
  }
  return out;
}

bool has_subtag(std::string_view tag, std::string_view subtag) {
  std::size_t start = 0;
  while (start <= tag.size()) {
    std::size_t end = tag.find('-', start);
    if (end == std::string_view::npos) end = tag.size();
    if (tag.substr(start, end - start) == subtag) return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::string> usable(const char* name) {
  auto value = base::env_bytes(name);
  if (!value || !base::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool same_tag(std::string_view a, std::string_view b) {
  return a.size() == b.size() && base::ascii_lower(a) == base::ascii_lower(b);
}

}  // namespace

std::optional<std::string_view> likely_script(std::string_view language, std::string_view region) {
  if (region.size() != 2) return std::nullopt;
  const std::string lang = base::ascii_lower(language);
  const std::string reg = base::ascii_lower(region);
  for (const auto& entry : kLikelyScripts) {
    if (entry.language != lang) continue;
    if (std::find(entry.regions.begin(), entry.regions.end(), reg) != entry.regions.end())
      return entry.script;
  }
  return std::nullopt;
}

std::vector<std::string> expand_locale_tag(std::string_view text) {
  const std::string copy = base::ascii_lower(text);
  const std::string_view base_part = std::string_view(copy).substr(0, copy.find_first_of("@."));
  std::vector<std::string> subtags;
  {
    std::string base(base_part);
    std::replace(base.begin(), base.end(), '_', '-');
    std::size_t start = 0;
    while (start <= base.size()) {
      std::size_t end = base.find('-', start);
      if (end == std::string::npos) end = base.size();
      if (end > start) subtags.push_back(base.substr(start, end - start));
      start = end + 1;
    }
  }
  if (subtags.empty()) return {};
  const std::string language = subtags.front();

  std::optional<std::string> explicit_script;
  if (const auto at = copy.find('@'); at != std::string::npos) {
    const std::string_view modifier = std::string_view(copy).substr(at + 1);
    if (modifier == "cyrillic") explicit_script = "cyrl";
    if (modifier == "latin") explicit_script = "latn";
    if (explicit_script) subtags.insert(subtags.begin() + 1, *explicit_script);
  }
  if (!explicit_script && subtags.size() >= 2 && subtags[1].size() == 4 &&
      all_ascii(subtags[1], false))
    explicit_script = subtags[1];
  if (!explicit_script && language != "zh" && subtags.size() >= 2 && is_region(subtags[1])) {
    if (const auto script = likely_script(language, subtags[1])) {
      std::vector<std::string> tags{join(subtags, subtags.size())};
      std::vector<std::string> with_script = subtags;
      with_script.insert(with_script.begin() + 1, std::string(*script));
      for (auto& tag : expand_locale_tag(join(with_script, with_script.size())))
        tags.push_back(std::move(tag));
      return tags;
    }
  }

  std::vector<std::string> tags;
  for (std::size_t n = subtags.size(); n >= 1; --n) tags.push_back(join(subtags, n));
  if (language.size() != 2) return tags;

  if (explicit_script) {
    const auto implied = default_script(language);
    if (implied && *implied != *explicit_script) {
      std::erase_if(tags, [&](const std::string& tag) { return !has_subtag(tag, *explicit_script); });
    }
  }
  if (language == "zh" && std::none_of(subtags.begin(), subtags.end(), [](const std::string& s) {
        return s == "hans" || s == "hant";
      })) {
    bool traditional = false;
    for (std::size_t i = 1; i < subtags.size(); ++i) {
      if (likely_script("zh", subtags[i]) == "hant") traditional = true;
    }
    const std::string added = traditional ? "zh-hant" : "zh-hans";
    tags.insert(tags.empty() ? tags.begin() : tags.end() - 1, added);
  }
  if (language == "pt" && std::find(tags.begin(), tags.end(), "pt-br") == tags.end())
    tags.push_back("pt-br");
  return tags;
}

std::vector<std::string> locale_candidates() {
  std::vector<std::string> candidates;
  if (auto language = usable("LANGUAGE")) {
    std::size_t start = 0;
    while (start <= language->size()) {
      std::size_t end = language->find(':', start);
      if (end == std::string::npos) end = language->size();
      candidates.push_back(language->substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto value = usable(name)) candidates.push_back(std::move(*value));
  }
  std::erase_if(candidates, [](const std::string& c) { return c.empty(); });
  return candidates;
}

std::optional<std::size_t> match_locale_candidate(std::span<const LocaleCatalog> locales,
                                                  std::string_view candidate) {
  const std::string_view trimmed =
      base::is_valid_utf8(candidate) ? base::trim_unicode_whitespace(candidate) : candidate;
  if (trimmed.size() > kMaxCandidateBytes) return std::nullopt;
  const auto tags = expand_locale_tag(trimmed);
  if (tags.empty()) return std::nullopt;
  if (tags.front() == "c" || tags.front() == "posix") return 0;
  for (const auto& tag : tags) {
    if (tag == "pseudo") continue;
    for (std::size_t i = 0; i < locales.size(); ++i) {
      if (!same_tag(locales[i].tag, tag)) continue;
      if (i == 0) return 0;
      if (i >= 2 && locales[i].auto_select) return i;
      break;  // the pseudo language or a catalogue that may not be chosen
    }
  }
  return std::nullopt;
}

std::size_t negotiate_language_index(std::span<const LocaleCatalog> locales,
                                     NegotiatedLanguage& cell) {
  std::call_once(cell.once, [&] {
    for (const auto& candidate : locale_candidates()) {
      if (const auto index = match_locale_candidate(locales, candidate)) {
        cell.index = *index;
        return;
      }
    }
    cell.index = 0;
  });
  return cell.index;
}

}  // namespace tessaphon::i18n
