// Building, finding and deriving text environments. Derivations copy only the environment and
// share its core; the core is copied only when one of its fields changes.
#include "tessaphon/ui_contract/runtime/text_env.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "tessaphon/base/sip_hash.hpp"
#include "tessaphon/i18n/language_code.hpp"
#include "tessaphon/theme/identifier.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

namespace {

std::uint64_t hash_pair(std::uint64_t a, std::uint64_t b) {
  base::SipHasher13 hasher;
  hasher.write_u64(a);
  hasher.write_u64(b);
  return hasher.finish();
}

std::uint64_t type_digest(std::array<std::uint64_t, 2> type) { return hash_pair(type[0], type[1]); }

std::uint32_t name_problem_code(const theme::IdProblem& problem) {
  switch (problem.kind) {
    case theme::IdProblem::Kind::WrongLength: return 1;
    case theme::IdProblem::Kind::WrongFirstCharacter: return 2;
    case theme::IdProblem::Kind::BadCharacter: return static_cast<std::uint32_t>(problem.character);
  }
  return 1;
}

// Slots that an inherited environment does not hand to a new scope hold something.
bool scope_local_slots_set(const TextEnv& env) {
  return env.scope_ids || env.value_b || env.value_c || env.ref_d || env.ref_e || env.value_k ||
         env.value_m || env.value_n || env.size_key != 0 || env.key_r != 0 || env.flag_key != 0 ||
         env.scope_flags != std::array<std::uint8_t, 3>{} || env.flag_key_switch != 0;
}

void clear_scope_local_slots(TextEnv& env) {
  env.scope_ids.reset();
  env.value_b.reset();
  env.value_c.reset();
  env.ref_d.reset();
  env.ref_e.reset();
  env.value_k.reset();
  env.value_m.reset();
  env.value_n.reset();
  env.size_key = 0;
  env.key_r = 0;
  env.flag_key = 0;
  env.scope_flags = {};
  env.flag_key_switch = 0;
  env.lazy.reset();
}

TextEnvRef derive(const TextEnv& env, auto&& change) {
  auto copy = std::make_shared<TextEnv>(env);
  copy->lazy.reset();
  change(*copy);
  return copy;
}

}  // namespace

void ext_map_set_flag(std::shared_ptr<const ExtensionMap>& map, std::array<std::uint64_t, 2> type,
                      bool value) {
  std::shared_ptr<ExtensionMap> own;
  if (map && map.use_count() == 1) own = std::const_pointer_cast<ExtensionMap>(map);
  else own = map ? std::make_shared<ExtensionMap>(*map) : std::make_shared<ExtensionMap>();
  auto entry = std::ranges::find(own->entries, type, &ExtensionMap::Entry::type);
  if (entry == own->entries.end()) {
    own->entries.push_back({type, nullptr});
    entry = own->entries.end() - 1;
  }
  entry->flag = std::make_shared<const bool>(value);
  own->digest = 0;
  for (const ExtensionMap::Entry& e : own->entries) own->digest += type_digest(e.type);
  map = std::move(own);
}

std::optional<bool> ext_map_flag(const ExtensionMap& map, std::array<std::uint64_t, 2> type) {
  const auto entry = std::ranges::find(map.entries, type, &ExtensionMap::Entry::type);
  if (entry == map.entries.end() || !entry->flag) return std::nullopt;
  return *entry->flag;
}

std::uint64_t text_env_fingerprint(const TextEnvCore& core, std::uint8_t toolkit_style_byte) {
  base::SipHasher13 hasher;
  hasher.write_u64(core.token_identity);
  hasher.write_u64(toolkit_style_byte);
  const std::uint32_t ppp = std::bit_cast<std::uint32_t>(core.pixels_per_point);
  const std::array<std::uint8_t, 4> ppp_bytes{
      static_cast<std::uint8_t>(ppp), static_cast<std::uint8_t>(ppp >> 8),
      static_cast<std::uint8_t>(ppp >> 16), static_cast<std::uint8_t>(ppp >> 24)};
  hasher.write(ppp_bytes);
  hasher.write_u64(core.pass_mode);
  const std::array<std::uint8_t, 1> pass_byte{core.pass_byte};
  hasher.write(pass_byte);
  hasher.write_u64(core.extensions ? core.extensions->digest : 0);
  const std::uint64_t b = hash_pair(hasher.finish(), core.layout_scale);
  return hash_pair(b, core.words_key);
}

TextEnvRef text_env_make_for_scale(gui::Context& ctx, const TextEnvConfig& config,
                                   const std::optional<AppEnv>& app_env, float pixels_per_point) {
  (void)ctx;
  auto request = std::make_shared<TokenRequest>();
  request->first_choice = config.first_choice == 0   ? 0
                          : config.first_choice == 1 ? 1
                                                     : (config.desktop_first.value_or(false) ? 1 : 0);
  request->second_choice = config.second_choice == 0   ? 0
                           : config.second_choice == 2 ? (config.desktop_second.value_or(false) ? 1 : 0)
                                                       : 1;
  request->name_problem = 0xFFFFFFFFu;
  if (app_env && app_env->name) {
    if (const auto problem = theme::check_identifier(*app_env->name))
      request->name_problem = name_problem_code(*problem);
    else
      request->name = std::make_shared<const std::string>(*app_env->name);
  }
  const std::uint8_t motion = config.motion_choice <= 2 ? config.motion_choice
                                                        : (config.desktop_reduce_motion ? 1 : 0);
  auto core = std::make_shared<TextEnvCore>();
  core->token_identity = config.token_identity;
  core->tokens = config.tokens;
  core->token_request = std::move(request);
  core->words = app_env && app_env->words ? app_env->words : config.words;
  core->words_key = config.words_key;
  core->number_formats =
      app_env && app_env->number_formats ? app_env->number_formats : config.number_formats;
  core->extensions = config.extensions;
  core->app_env = app_env;
  core->motion_level = config.animation_time > 0.0f ? motion : 2;
  core->layout_scale = config.layout_scale;
  core->pixels_per_point = pixels_per_point;
  core->pass_byte = config.pass_byte;
  core->config_bytes = config.config_bytes;
  core->pass_mode = config.pass_mode;
  auto env = std::make_shared<TextEnv>();
  env->toolkit_style_byte = config.text_byte;
  env->layout_job_byte = config.text_byte;
  env->fingerprint = text_env_fingerprint(*core, env->toolkit_style_byte);
  env->core = std::move(core);
  return env;
}

TextEnvRef text_env_begin_pass(gui::Context& ctx, const TextEnvConfig& config,
                               const std::optional<AppEnv>& app_env, std::uint64_t root_scope) {
  TextEnvRef env = text_env_make_for_scale(ctx, config, app_env, ctx.pixels_per_point());
  if (ctx.style(true).text_flag != env->toolkit_style_byte || ctx.style(false).text_flag != env->toolkit_style_byte)
    ctx.styles_set_flag(env->toolkit_style_byte);
  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  records.current_env = env;
  records.envs[root_scope] = env;
  return env;
}

std::uint32_t context_language(std::span<const std::string> language_tags, std::optional<std::size_t> selected) {
  if (selected && *selected < language_tags.size()) return i18n::parse_language_code(language_tags[*selected]);
  return i18n::parse_language_code("en");
}

TextEnvRef text_env_for_ui(gui::Context& ctx, const UiScope& scope, const TextEnvConfig& config) {
  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  TextEnvRef env;
  bool own = false;
  bool path_bit = false;
  for (const UiScope* s = &scope; s != nullptr; s = s->parent) {
    if (const auto found = records.envs.find(s->id); found != records.envs.end() && found->second) {
      env = found->second;
      own = s == &scope;
      break;
    }
    path_bit = path_bit || s->kind == kPathScopeKind;
  }
  if (!env) env = records.current_env;
  if (!env) env = text_env_make_for_scale(ctx, config, std::nullopt, ctx.pixels_per_point());
  if (!own && (scope_local_slots_set(*env) || (path_bit && env->path_flag == 0))) {
    env = derive(*env, [&](TextEnv& e) {
      clear_scope_local_slots(e);
      e.path_flag = static_cast<std::uint8_t>(e.path_flag | (path_bit ? 1 : 0));
    });
  }
  if (!scope.flag_a && !scope.flag_b && env->active != 0)
    env = derive(*env, [](TextEnv& e) { e.active = 0; });
  return env;
}

TextEnvRef text_env_for_context(gui::Context& ctx, const TextEnvConfig& config) {
  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  if (records.current_env) return records.current_env;
  return text_env_make_for_scale(ctx, config, std::nullopt, ctx.pixels_per_point());
}

StoredTextEnv text_env_store_for_ui(gui::Context& ctx, const UiScope& scope, TextEnvRef env) {
  const gui::ViewportId viewport = ctx.viewport_id();
  ViewportRecords& records = viewport_records(pass_state_of(ctx), viewport);
  TextEnvRef& slot = records.envs[scope.id];
  StoredTextEnv stored{viewport, scope.id, std::move(slot)};
  slot = std::move(env);
  return stored;
}

TextEnvCore& text_env_make_mut(TextEnv& env) {
  // A core made here is never shared const-only, so a sole holder may change it in place.
  if (!env.core) env.core = std::make_shared<TextEnvCore>();
  else if (env.core.use_count() != 1) env.core = std::make_shared<TextEnvCore>(*env.core);
  return const_cast<TextEnvCore&>(*env.core);
}

TextEnv& text_env_edit(TextEnvRef& env) {
  if (!env) env = std::make_shared<TextEnv>();
  else if (env.use_count() != 1) env = std::make_shared<TextEnv>(*env);
  auto& own = const_cast<TextEnv&>(*env);
  own.lazy.reset();
  return own;
}

void text_env_clear_scope(TextEnv& env) {
  clear_scope_local_slots(env);
  env.value_a.reset();
  env.ref_f.reset();
  env.block_g.reset();
  env.words_i[0] = 0;
  env.component.reset();
  env.value_o.reset();
  env.block_p = {};
  env.words_tu = {};
  env.block_v = {};
  env.list_record.reset();
  env.bytes_w23 = {};
  env.bytes_z01 = {};
  env.path_flag = 0;
  env.byte_z2 = 0;
  env.override_byte = 0;
  env.bytes_z34 = {};
  TextEnvCore& core = text_env_make_mut(env);
  ext_map_set_flag(core.extensions, kCachedFlagExtension, false);
}

TextEnvRef text_env_build(const TextEnv& env) {
  return derive(env, [](TextEnv& e) {
    text_env_clear_scope(e);
    e.fingerprint = text_env_fingerprint(*e.core, e.toolkit_style_byte);
  });
}

TextEnvRef text_env_rebase(const TextEnv& env, const TextEnv& other) {
  return derive(env, [&](TextEnv& e) {
    TextEnvCore& core = text_env_make_mut(e);
    if (other.core) {
      core.pixels_per_point = other.core->pixels_per_point;
      core.pass_byte = other.core->pass_byte;
      core.pass_mode = other.core->pass_mode;
    }
    e.fingerprint = text_env_fingerprint(core, e.toolkit_style_byte);
  });
}

TextEnvRef text_env_derive_cached(const TextEnv& env) {
  const bool on = env.core && env.core->extensions &&
                  ext_map_flag(*env.core->extensions, kCachedFlagExtension).value_or(false);
  return derive(env, [&](TextEnv& e) {
    if (!on) return;
    TextEnvCore& core = text_env_make_mut(e);
    ext_map_set_flag(core.extensions, kCachedFlagExtension, false);
    e.fingerprint = text_env_fingerprint(core, e.toolkit_style_byte);
  });
}

void text_env_apply_settings(const EnvSettings& settings, TextEnv& env) {
  if (settings.component_flag != 2) env.component_flag = settings.component_flag;
  if (settings.keep_active == 0) env.active = 0;
  if ((settings.settings_flag & 1) != 0) env.settings_flag = 1;
  if (settings.override_byte != 255 && env.override_byte != 2)
    env.override_byte = settings.override_byte;
  if (settings.motion_floor != 255 && env.core && settings.motion_floor > env.core->motion_level)
    text_env_make_mut(env).motion_level = settings.motion_floor;
  if (settings.toolkit_and_layout != 2) {
    env.toolkit_style_byte = settings.toolkit_and_layout;
    env.layout_job_byte = settings.toolkit_and_layout;
  }
  if (settings.toolkit_style != 2) env.toolkit_style_byte = settings.toolkit_style;
  if (settings.words_source == -1) text_env_make_mut(env).words = settings.words;
  env.lazy.reset();
}

}  // namespace tessaphon::ui_contract
