#pragma once
// A font configuration made into stacks: one ordered face list per role, with fallbacks for the
// scripts of the UI language (CJK ranked by the language's variant) and tail lists asked only for
// characters no face of the main list has.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"
#include "tessaphon/ui_contract/fonts/font_slot.hpp"

namespace tessaphon::ui_contract {

inline constexpr std::uint8_t kNoCjkVariant = 255;

struct FontFace {
  std::string name;
  std::vector<gui::FontFamily> families;
  gui::FontData data;
};

struct FontRole {
  gui::FontFamily family;
  std::optional<std::vector<std::string>> scripts;
  std::optional<std::string> role_key;
  std::uint16_t weight = 400;
  bool monospace = false;
};

// One entry of the fallback catalogue.
struct ScriptFace {
  std::string family;
  std::string style;  // "regular", "bold", "semibold", ...
  std::vector<std::string> scripts;
  gui::FontBytes data;  // may be empty
  std::optional<std::string> role_key;
  std::uint32_t index = 0;
};

// The languages' scripts and CJK variants; by default the translation library's.
struct LocaleScripts {
  std::function<std::vector<std::string>(std::string_view tag)> scripts_for_locale;
  std::function<std::uint8_t(std::string_view tag)> cjk_variant;
};
LocaleScripts i18n_locale_scripts();

struct FontsConfig {
  std::vector<FontFace> faces;
  std::vector<std::pair<std::string, std::vector<gui::FontFamily>>> extra_builtin_faces;
  std::vector<std::string> covered_scripts{"Latn", "Cyrl", "Grek"};
  std::vector<ScriptFace> catalogue;
  std::vector<std::optional<std::string>> catalogue_sources;  // parallel to the catalogue
  std::vector<std::string> extra_locales;
  std::string locale = "en";
  std::vector<std::pair<std::string, std::string>> family_preferences;  // script tag, family
  std::vector<FontRole> role_overrides;
  std::optional<ScriptFace> symbol_face;
  std::optional<gui::FontData> emoji_color, emoji_web, emoji_monochrome;
  LocaleScripts locale_service = i18n_locale_scripts();
  bool cjk_as_is = false;
  bool system_ui = false;
  std::uint8_t tail_placement = 0;
};

struct LoadRequest {
  std::string family, style;
  std::vector<std::string> scripts;
  std::uint32_t index = 0;
  std::string source;
};

struct FontSetup {
  std::string locale;
  std::vector<std::pair<std::string, std::vector<std::string>>> locale_table;
  std::vector<std::pair<gui::FontFamily, std::uint16_t>> roles;
  std::vector<LoadRequest> requests;
  std::vector<std::string> used_names;
  std::vector<std::string> weighted_instances;
  gui::FontDefinitions definitions;
  std::map<std::string, std::shared_ptr<const gui::FontData>> tail_data;
  std::map<gui::FontFamily, std::vector<std::string>> tails;
  bool cjk_as_is = false;
  std::uint8_t tail_placement = 0;
};

FontSetup font_stack_build(const FontsConfig& config);

// Installs the setup: names without data leave the families, and the tail resolver answers for
// clusters that no face of a family's main list has.
void font_setup_commit(const FontSetup& setup, FontSlot& slot);

// The tail face for a cluster: the first tail face that maps every character, else the first that
// maps the cluster's first character.
std::optional<std::string> resolve_tail_face(const FontSetup& setup, const gui::FontFamily& family,
                                             std::u32string_view cluster);

// Languages' own variant, else the variant of their first CJK script tag.
std::uint8_t font_cjk_variant(const LocaleScripts& service, std::string_view tag);

// Script keys from script tags: "Jpan", "Kore", "Hans" and "Hant" expand; first occurrence kept.
std::vector<std::string> script_keys(const std::vector<std::string>& tags);

// Whether a script list holds the key, or a tag that covers it.
bool script_list_contains(const std::vector<std::string>& list, std::string_view key);

// Whether a catalogue style serves a weight, and at what penalty.
std::optional<unsigned> style_fit(std::string_view style, std::uint16_t weight);

// Catalogue indexes serving the script key, in fallback order for the language variant and weight.
std::vector<std::size_t> font_script_fallbacks(const FontsConfig& config, std::string_view key,
                                               std::uint8_t variant, std::uint16_t weight);

}  // namespace tessaphon::ui_contract
