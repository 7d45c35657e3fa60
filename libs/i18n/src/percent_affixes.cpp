#include "percent_affixes.hpp"

#include <initializer_list>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::i18n {
namespace {

constexpr std::string_view kNbspPercent = "\xC2\xA0%";
constexpr std::string_view kPercentNbsp = "%\xC2\xA0";
constexpr std::string_view kNnbspPercent = "\xE2\x80\xAF%";
constexpr std::string_view kLrmPercentLrm = "\xE2\x80\x8E%\xE2\x80\x8E";
constexpr std::string_view kArabicPercentAlm = "\xD9\xAA\xD8\x9C";
constexpr std::string_view kArabicPercent = "\xD9\xAA";
constexpr std::string_view kNbspArabicPercent = "\xC2\xA0\xD9\xAA";

struct AffixGroup {
  bool latin;
  PercentAffixes affixes;
  std::initializer_list<std::string_view> tags;
};

// The locales whose percentages differ from a plain "%" after the number, by the digits they
// write.
const AffixGroup kGroups[] = {
    {true, {"", kNbspPercent}, {"bas",   "be",    "br",    "bua",   "ca",    "ce",    "cs",
                                "cv",    "da",    "de",    "dsb",   "dua",   "dz",    "en-AT",
                                "en-DE", "en-DK", "en-FI", "en-NO", "en-SE", "es",    "fi",
                                "fo",    "fr",    "gl",    "gsw",   "hr",    "hsb",   "ht",
                                "kl",    "ksh",   "lb",    "lt",    "mk",    "nb",    "nds",
                                "nn",    "no",    "qu",    "rn",    "ro",    "ru",    "se",
                                "sk",    "sl",    "smn",   "sv",    "tk",    "tt",    "zgh"}},
    {false, {"", kNbspPercent}, {"dz"}},
    {true, {"", "%"}, {"de-CH", "de-LI", "es-419", "es-AR", "es-BO", "es-BR", "es-BZ",
                       "es-CL", "es-CO", "es-CR", "es-CU", "es-DO", "es-EC", "es-GT",
                       "es-HN", "es-MX", "es-NI", "es-PA", "es-PE", "es-PR", "es-PY",
                       "es-SV", "es-US", "es-UY", "es-VE", "fr-CH", "ku-Arab"}},
    {true, {"%", ""}, {"ku", "tr"}},
    {true, {kPercentNbsp, ""}, {"blo", "eu"}},
    {true, {"", kNnbspPercent}, {"oc"}},
    {true, {"", kLrmPercentLrm}, {"ar"}},
    {false, {"", kArabicPercentAlm}, {"ar-BH", "ar-DJ", "ar-EG", "ar-ER", "ar-IL", "ar-IQ",
                                      "ar-JO", "ar-KM", "ar-KW", "ar-LB", "ar-MR", "ar-OM",
                                      "ar-PS", "ar-QA", "ar-SA", "ar-SD", "ar-SO", "ar-SS",
                                      "ar-SY", "ar-TD", "ar-YE", "sd",    "sdh"}},
    {false, {"", kArabicPercent}, {"az-Arab", "bgn", "fa", "ks", "lrc", "mzn", "pa-Arab", "ps",
                                   "uz-Arab"}},
    {true, {"", kArabicPercent}, {"ar-SA", "ar-SO", "bgn"}},
    {false, {"", kNbspArabicPercent}, {"ckb"}},
};

const PercentAffixes* find_row(std::string_view tag, bool latin_digits) {
  const std::string lowered = base::ascii_lower(tag);
  for (const auto& group : kGroups) {
    if (group.latin != latin_digits) continue;
    for (const auto row_tag : group.tags) {
      if (base::ascii_lower(row_tag) == lowered) return &group.affixes;
    }
  }
  return nullptr;
}

}  // namespace

PercentAffixes percent_affixes(std::string_view tag, bool latin_digits) {
  while (true) {
    if (const auto* row = find_row(tag, latin_digits)) return *row;
    const std::size_t dash = tag.rfind('-');
    if (dash == std::string_view::npos) return {"", "%"};
    tag = tag.substr(0, dash);
  }
}

}  // namespace tessaphon::i18n
