#pragma once
// The text environment of a UI scope: one shared, immutable record that every component which
// measures, lays out or paints text reads. Its core holds what decides how text looks on this
// viewport in this pass; its fingerprint tells environments apart for text-layout caches; its
// scope slots carry facts down the tree of UI scopes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::ui_contract {

// A map of typed extensions keyed by a 128-bit type identity. The digest is the wrapping sum of
// the zero-keyed SipHash-1-3 of every entry's identity, kept current on each set.
struct ExtensionMap {
  struct Entry {
    std::array<std::uint64_t, 2> type{};
    std::shared_ptr<const bool> flag;
  };
  std::vector<Entry> entries;
  std::uint64_t digest = 0;
};

// The one boolean extension that scope clearing switches off.
inline constexpr std::array<std::uint64_t, 2> kCachedFlagExtension{0x7465787465'6e76ULL, 1};

// Copy-on-write: in place when `map` is the only holder, else on a copy.
void ext_map_set_flag(std::shared_ptr<const ExtensionMap>& map, std::array<std::uint64_t, 2> type,
                      bool value);
std::optional<bool> ext_map_flag(const ExtensionMap& map, std::array<std::uint64_t, 2> type);

// What the runtime's configuration and shared state give the root environment of a pass.
struct TextEnvConfig {
  std::uint8_t text_byte = 0;  // starts both the toolkit style byte and the layout-job byte
  std::uint8_t first_choice = 2;   // 0 off, 1 on, else follow the desktop
  std::uint8_t second_choice = 1;  // 0 off, 2 follow the desktop, else on
  std::uint8_t motion_choice = 3;  // 0, 1, 2 as given; 3 follow the desktop
  std::optional<bool> desktop_first, desktop_second;
  bool desktop_reduce_motion = false;
  float animation_time = 1.0f / 12.0f;  // of the toolkit's active style
  std::uint64_t token_identity = 0;
  std::shared_ptr<const void> tokens;
  std::shared_ptr<const ExtensionMap> extensions;
  std::uint32_t layout_scale = 0;  // the bits text layout reads
  std::uint8_t pass_mode = 0;
  std::uint8_t pass_byte = 0;
  std::uint64_t words_key = 0;
  std::shared_ptr<const void> words;
  std::shared_ptr<const void> number_formats;
  std::array<std::uint8_t, 6> config_bytes{};
};

// An application's environment: its name is checked as a theme identifier.
struct AppEnv {
  std::optional<std::string> name;
  std::shared_ptr<const void> words;
  std::shared_ptr<const void> number_formats;
};

struct TokenRequest {
  std::shared_ptr<const std::string> name;  // the checked name, absent when it failed
  std::uint32_t name_problem = 0;           // all ones when valid or absent
  std::uint8_t first_choice = 2, second_choice = 2;
};

struct TextEnvCore {
  std::uint64_t token_identity = 0;
  std::shared_ptr<const void> tokens;
  std::shared_ptr<const TokenRequest> token_request;
  std::shared_ptr<const void> words;
  std::uint64_t words_key = 0;
  std::shared_ptr<const void> number_formats;
  std::shared_ptr<const ExtensionMap> extensions;
  std::optional<AppEnv> app_env;
  std::uint8_t motion_level = 0;
  std::uint32_t layout_scale = 0;
  float pixels_per_point = 1.0f;
  std::uint8_t pass_byte = 0;
  std::array<std::uint8_t, 6> config_bytes{};
  std::uint8_t pass_mode = 0;
};

// Slots named by letter belong to the layout solver and the component pipeline, which give them
// their meaning; here they keep their widths, root values and clearing rules.
struct TextEnv {
  std::optional<std::array<std::uint64_t, 2>> scope_ids;
  std::optional<std::pair<std::uint64_t, std::uint32_t>> value_a;
  std::optional<std::pair<std::uint8_t, std::array<std::uint8_t, 28>>> value_b;
  std::optional<std::pair<std::uint64_t, std::uint32_t>> value_c;
  std::shared_ptr<const void> ref_d, ref_e, ref_f;
  std::optional<std::array<std::uint8_t, 48>> block_g;
  std::shared_ptr<const void> lazy;  // filled once by its first reader
  std::optional<std::uint32_t> count_h;
  std::array<std::uint64_t, 2> words_i{};
  std::shared_ptr<const void> component;
  std::optional<std::uint32_t> value_k, value_l, value_m, value_n, value_o;
  std::shared_ptr<const TextEnvCore> core;
  std::uint64_t fingerprint = 0;
  std::array<std::uint8_t, 16> block_p{};
  std::uint64_t size_key = 0;
  std::uint64_t key_r = 0;
  std::uint64_t flag_key = 0;
  std::array<std::uint64_t, 2> words_tu{};
  std::array<std::uint8_t, 16> block_v{};
  std::shared_ptr<const void> list_record;
  std::array<std::uint8_t, 2> bytes_w01{}, bytes_w23{};
  std::uint8_t component_flag = 1;
  std::uint8_t active = 1;
  std::uint8_t settings_flag = 0;
  std::uint8_t toolkit_style_byte = 0;
  std::uint8_t layout_job_byte = 0;
  std::uint8_t byte_x = 1;
  std::array<std::uint8_t, 3> scope_flags{};
  std::uint8_t byte_y3 = 0;
  std::uint8_t flag_key_switch = 0;
  std::array<std::uint8_t, 2> bytes_z01{};
  std::uint8_t path_flag = 0;
  std::uint8_t byte_z2 = 0;
  std::uint8_t override_byte = 0;  // 2: settings cannot change it
  std::array<std::uint8_t, 2> bytes_z34{};
};

using TextEnvRef = std::shared_ptr<const TextEnv>;

// One UI scope of the toolkit's tree as the environment lookup sees it; the chain ends at a null
// parent. Kind 17 marks the scopes whose passing sets the path flag.
struct UiScope {
  std::uint64_t id = 0;
  std::uint8_t kind = 0;
  bool flag_a = false, flag_b = false;  // either keeps the active flag
  const UiScope* parent = nullptr;
};
inline constexpr std::uint8_t kPathScopeKind = 17;

// The start of a viewport's pass: its root environment is built, its toolkit style byte written
// into the toolkit's styles, and it becomes the viewport's current environment, recorded once
// more under the root scope's id.
TextEnvRef text_env_begin_pass(gui::Context& ctx, const TextEnvConfig& config,
                               const std::optional<AppEnv>& app_env, std::uint64_t root_scope);

// The 24-bit language code of the selected language, or of "en" when none is selected.
std::uint32_t context_language(std::span<const std::string> language_tags, std::optional<std::size_t> selected);

std::uint64_t text_env_fingerprint(const TextEnvCore& core, std::uint8_t toolkit_style_byte);

// The root environment of the current viewport for this pass; it is not recorded.
TextEnvRef text_env_make_for_scale(gui::Context& ctx, const TextEnvConfig& config,
                                   const std::optional<AppEnv>& app_env, float pixels_per_point);

// The environment of a scope: its own, an ancestor's or the viewport's current one, with the
// slots a new scope does not inherit back at their root values. With no current environment a
// fresh root is built (and not recorded).
TextEnvRef text_env_for_ui(gui::Context& ctx, const UiScope& scope, const TextEnvConfig& config);
TextEnvRef text_env_for_context(gui::Context& ctx, const TextEnvConfig& config);

struct StoredTextEnv {
  gui::ViewportId viewport;
  std::uint64_t key = 0;
  TextEnvRef previous;
};
StoredTextEnv text_env_store_for_ui(gui::Context& ctx, const UiScope& scope, TextEnvRef env);

// Copy-on-write access: in place when `env` is the only holder, else on a copy. `text_env_edit`
// also empties the lazily computed value.
TextEnvCore& text_env_make_mut(TextEnv& env);
TextEnv& text_env_edit(TextEnvRef& env);

// Slots a root environment does not keep go back to their root values, and the cached-flag
// extension is switched off.
void text_env_clear_scope(TextEnv& env);
TextEnvRef text_env_build(const TextEnv& env);
TextEnvRef text_env_rebase(const TextEnv& env, const TextEnv& other);
TextEnvRef text_env_derive_cached(const TextEnv& env);

struct EnvSettings {
  std::int64_t words_source = -2;  // -1 take `words`, -2 keep
  std::shared_ptr<const void> words;
  std::uint8_t component_flag = 2;   // 2 keep
  std::uint8_t keep_active = 1;      // 0 clears the active flag
  std::uint8_t settings_flag = 0;    // bit 0 sets it
  std::uint8_t toolkit_and_layout = 2;
  std::uint8_t toolkit_style = 2;
  std::uint8_t override_byte = 255;  // 255 keep
  std::uint8_t motion_floor = 255;   // 255 keep; never lowers the level
};
// The caller recomputes the fingerprint.
void text_env_apply_settings(const EnvSettings& settings, TextEnv& env);

}  // namespace tessaphon::ui_contract
