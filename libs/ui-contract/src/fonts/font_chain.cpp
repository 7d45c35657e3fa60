#include <algorithm>
#include <limits>
#include <tuple>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/i18n/text_scripts.hpp"
#include "tessaphon/ui_contract/fonts/font_stack.hpp"

namespace tessaphon::ui_contract {
namespace {

// In the order of the translation library's script enumeration.
constexpr std::string_view kTextScriptNames[] = {
    "Arab", "Armn", "Beng", "Cyrl", "Deva", "Ethi", "Geor", "Grek", "Gujr", "Guru",
    "Hang", "Hani", "Hebr", "Hira", "Kana", "Khmr", "Knda", "Laoo", "Latn", "Mlym",
    "Mong", "Mymr", "Orya", "Sinh", "Syrc", "Taml", "Telu", "Thaa", "Thai", "Tibt",
};

bool tag_covers(std::string_view tag, std::string_view key) {
  if (tag == key) return true;
  if (tag == "Hant-HK" || tag == "Hans") return key == "Hani";
  if (tag == "Jpan") return key == "Hani" || key == "Hira" || key == "Kana";
  if (tag == "Kore") return key == "Hang" || key == "Hani";
  if (tag == "Hant") return key == "Hani" || key == "Bopo";
  return false;
}

std::optional<std::uint8_t> entry_variant(const ScriptFace& face) {
  for (const std::string& tag : face.scripts) {
    if (tag == "Hant-HK") return 2;
    if (tag == "Hans") return 0;
    if (tag == "Hant") return 1;
    if (tag == "Jpan") return 3;
    if (tag == "Kore") return 4;
  }
  return std::nullopt;
}

unsigned han_rank(const ScriptFace& face, std::uint8_t v) {
  const auto e = entry_variant(face);
  if (!e) return v == kNoCjkVariant ? 0 : 2;
  if (v == kNoCjkVariant || *e == v) return 0;
  if (v == 1) return *e == 2 ? 1 : *e == 0 ? 2 : 3;
  if (v == 2) return *e == 1 ? 1 : *e == 0 ? 2 : 3;
  if (v == 0) return (*e == 1 || *e == 2) ? 2 : 3;
  return 3;
}

std::optional<std::size_t> preference_of(const std::vector<std::pair<std::string, std::string>>& list,
                                         const ScriptFace& face) {
  std::string_view family = face.family;
  std::string_view shortened = family.ends_with(" UI") ? family.substr(0, family.size() - 3) : family;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& [tag, name] = list[i];
    const bool own_tag = std::ranges::find(face.scripts, tag) != face.scripts.end();
    if (own_tag && (name == family || name == shortened)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<unsigned> style_fit(std::string_view style, std::uint16_t weight) {
  const std::string lowered = base::ascii_lower(style);
  if (weight < 600) return lowered == "regular" ? std::optional<unsigned>(0) : std::nullopt;
  if (lowered == "bold" || lowered == "semibold") return 0;
  if (lowered == "regular") return 1;
  return std::nullopt;
}

LocaleScripts i18n_locale_scripts() {
  return {[](std::string_view tag) {
            std::vector<std::string> names;
            for (i18n::TextScript script : i18n::locale_text_scripts(tag))
              names.emplace_back(kTextScriptNames[static_cast<std::size_t>(script)]);
            return names;
          },
          [](std::string_view tag) { return static_cast<std::uint8_t>(i18n::locale_cjk_variant(tag)); }};
}

std::uint8_t font_cjk_variant(const LocaleScripts& service, std::string_view tag) {
  const std::uint8_t own = service.cjk_variant(tag);
  if (own != kNoCjkVariant) return own;
  for (const std::string& script : service.scripts_for_locale(tag)) {
    if (script == "Hans") return 0;
    if (script == "Hant") return 1;
    if (script == "Jpan") return 3;
    if (script == "Kore") return 4;
  }
  return kNoCjkVariant;
}

std::vector<std::string> script_keys(const std::vector<std::string>& tags) {
  std::vector<std::string> keys;
  auto add = [&](std::string_view key) {
    if (std::ranges::find(keys, key) == keys.end()) keys.emplace_back(key);
  };
  for (const std::string& tag : tags) {
    if (tag == "Jpan") {
      for (auto k : {"Hani", "Hira", "Kana"}) add(k);
    } else if (tag == "Kore") {
      for (auto k : {"Hang", "Hani"}) add(k);
    } else if (tag == "Hans" || tag == "Hant") {
      add("Hani");
    } else {
      add(tag);
    }
  }
  return keys;
}

bool script_list_contains(const std::vector<std::string>& list, std::string_view key) {
  return std::ranges::any_of(list, [&](const std::string& tag) { return tag_covers(tag, key); });
}

std::vector<std::size_t> font_script_fallbacks(const FontsConfig& config, std::string_view key,
                                               std::uint8_t variant, std::uint16_t weight) {
  struct Candidate {
    std::size_t index;
    unsigned rank, penalty;
    std::optional<std::size_t> preference;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < config.catalogue.size(); ++i) {
    const ScriptFace& face = config.catalogue[i];
    if (!script_list_contains(face.scripts, key)) continue;
    if (face.role_key && (*face.role_key == "mono" || *face.role_key == "signature")) continue;
    const auto penalty = style_fit(face.style, weight);
    if (!penalty) continue;
    candidates.push_back({i, key == "Hani" ? han_rank(face, variant) : 0u, *penalty, std::nullopt});
  }
  unsigned lowest = std::numeric_limits<unsigned>::max();
  for (const Candidate& c : candidates) lowest = std::min(lowest, c.rank);
  static const std::vector<std::pair<std::string, std::string>> kBuiltinPreferences{{"Jpan", "BIZ UDPGothic"}};
  for (Candidate& c : candidates) {
    const ScriptFace& face = config.catalogue[c.index];
    c.preference = preference_of(config.family_preferences, face);
    if (!c.preference && c.rank == lowest)
      if (auto builtin = preference_of(kBuiltinPreferences, face))
        c.preference = config.family_preferences.size() + *builtin;
  }
  std::ranges::stable_sort(candidates, [](const Candidate& a, const Candidate& b) {
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    return std::tuple(a.rank, a.preference.value_or(none), a.penalty, a.index) <
           std::tuple(b.rank, b.preference.value_or(none), b.penalty, b.index);
  });
  std::vector<std::size_t> order;
  for (const Candidate& c : candidates) order.push_back(c.index);
  return order;
}

}  // namespace tessaphon::ui_contract
