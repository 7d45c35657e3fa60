#include <gtest/gtest.h>

#include "tessaphon/ui_contract/runtime/pass_state.hpp"
#include "tessaphon/ui_contract/runtime/text_env.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

ViewportRecords& records_of(gui::Context& ctx) {
  return viewport_records(pass_state_of(ctx), ctx.viewport_id());
}

EnvSettings settings(auto&& change) {
  EnvSettings s;
  change(s);
  return s;
}

TEST(TextEnv, WithoutACurrentEnvironmentEachLookupBuildsAFreshRootAndRecordsNothing) {
  gui::Context ctx;
  const UiScope scope{1, 0, true, false, nullptr};
  const TextEnvRef a = text_env_for_ui(ctx, scope, {});
  const TextEnvRef b = text_env_for_ui(ctx, scope, {});
  EXPECT_NE(a, b);
  EXPECT_EQ(a->fingerprint, b->fingerprint);
  EXPECT_TRUE(records_of(ctx).envs.empty());
  EXPECT_EQ(records_of(ctx).current_env, nullptr);
}

TEST(TextEnv, AnUnchangedEnvironmentIsHandedOutAsTheSameRecord) {
  gui::Context ctx;
  const TextEnvRef root = text_env_make_for_scale(ctx, {}, std::nullopt, 1.0f);
  records_of(ctx).current_env = root;
  const UiScope top{1, 0, true, false, nullptr};
  const UiScope child{2, 0, false, true, &top};
  EXPECT_EQ(text_env_for_ui(ctx, child, {}), root);
  // Neither scope flag: the active flag goes, on a copy.
  const UiScope passive{3, 0, false, false, &top};
  const TextEnvRef quiet = text_env_for_ui(ctx, passive, {});
  EXPECT_NE(quiet, root);
  EXPECT_EQ(quiet->active, 0);
  EXPECT_EQ(quiet->core, root->core);
  EXPECT_EQ(quiet->fingerprint, root->fingerprint);
}

TEST(TextEnv, AScopeGetsItsOwnEnvironmentButItsChildrenLoseTheScopeSlots) {
  gui::Context ctx;
  records_of(ctx).current_env = text_env_make_for_scale(ctx, {}, std::nullopt, 1.0f);
  const UiScope parent{10, 0, true, false, nullptr};
  TextEnvRef own = std::make_shared<TextEnv>(*records_of(ctx).current_env);
  {
    TextEnv& e = text_env_edit(own);
    e.size_key = 77;
    e.flag_key = 5;
    e.flag_key_switch = 1;
    e.value_a = std::pair<std::uint64_t, std::uint32_t>{1, 2};
  }
  text_env_store_for_ui(ctx, parent, own);
  EXPECT_EQ(text_env_for_ui(ctx, parent, {}), own);

  const UiScope child{11, 0, true, false, &parent};
  const TextEnvRef inherited = text_env_for_ui(ctx, child, {});
  EXPECT_EQ(inherited->size_key, 0u);
  EXPECT_EQ(inherited->flag_key_switch, 0);
  EXPECT_EQ(inherited->path_flag, 0);
  EXPECT_TRUE(inherited->value_a.has_value());  // kept for new scopes

  // A passed-over scope of kind 17 sets the path flag, and it sticks in what derives from it.
  const UiScope marker{12, kPathScopeKind, true, false, &parent};
  const UiScope below{13, 0, true, false, &marker};
  const TextEnvRef marked = text_env_for_ui(ctx, below, {});
  EXPECT_EQ(marked->path_flag, 1);
  text_env_store_for_ui(ctx, below, marked);
  const UiScope deeper{14, 0, true, false, &below};
  EXPECT_EQ(text_env_for_ui(ctx, deeper, {})->path_flag, 1);
}

TEST(TextEnv, AppearanceChoicesFollowTheConfigurationOrTheDesktop) {
  gui::Context ctx;
  TextEnvConfig config;
  config.first_choice = 5;
  config.second_choice = 5;
  config.desktop_first = true;
  config.desktop_second = false;
  TextEnvRef env = text_env_make_for_scale(ctx, config, std::nullopt, 1.0f);
  EXPECT_EQ(env->core->token_request->first_choice, 1);
  EXPECT_EQ(env->core->token_request->second_choice, 1);
  config.second_choice = 2;
  env = text_env_make_for_scale(ctx, config, std::nullopt, 1.0f);
  EXPECT_EQ(env->core->token_request->second_choice, 0);

  config.motion_choice = 1;
  config.animation_time = 0.0f;
  env = text_env_make_for_scale(ctx, config, std::nullopt, 1.0f);
  EXPECT_EQ(env->core->motion_level, 2);
  config.animation_time = 0.1f;
  env = text_env_make_for_scale(ctx, config, std::nullopt, 1.0f);
  EXPECT_EQ(env->core->motion_level, 1);

  TextEnv edited = *env;
  text_env_apply_settings(settings([](EnvSettings& s) { s.motion_floor = 0; }), edited);
  EXPECT_EQ(edited.core->motion_level, 1);  // never lowered
  text_env_apply_settings(settings([](EnvSettings& s) { s.motion_floor = 2; }), edited);
  EXPECT_EQ(edited.core->motion_level, 2);
  EXPECT_EQ(env->core->motion_level, 1);  // the shared core was copied, not changed
}

TEST(TextEnv, SettingsCannotChangeAnOverrideByteOfTwoAndKeepOrReplaceWords) {
  gui::Context ctx;
  TextEnv env = *text_env_make_for_scale(ctx, {}, std::nullopt, 1.0f);
  text_env_apply_settings(settings([](EnvSettings& s) { s.override_byte = 2; }), env);
  text_env_apply_settings(settings([](EnvSettings& s) { s.override_byte = 1; }), env);
  EXPECT_EQ(env.override_byte, 2);
  auto words = std::make_shared<const int>(4);
  text_env_apply_settings(settings([&](EnvSettings& s) { s.words = words; }), env);
  EXPECT_NE(env.core->words, words);
  text_env_apply_settings(settings([&](EnvSettings& s) { s.words_source = -1; s.words = words; }), env);
  EXPECT_EQ(env.core->words, words);
}

TEST(TextEnv, AnApplicationNameIsCheckedAsAThemeIdentifier) {
  gui::Context ctx;
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"ab", true},       {"studio-one.b_c", true}, {"a", false},
               {"Studio", false},  {"-studio", false},       {"a/b", false},
               {std::string(65, 'a').c_str(), false}};
  for (const auto& c : cases) {
    const std::string name = c.name;
    const TextEnvRef env = text_env_make_for_scale(ctx, {}, AppEnv{name, {}, {}}, 1.0f);
    EXPECT_EQ(env->core->token_request->name != nullptr, c.valid) << name;
    EXPECT_EQ(env->core->token_request->name_problem == 0xFFFFFFFFu, c.valid) << name;
  }
}

TEST(TextEnv, TheFingerprintFollowsEveryLayoutRelevantPart) {
  gui::Context ctx;
  const TextEnvConfig base;
  const std::uint64_t plain = text_env_make_for_scale(ctx, base, std::nullopt, 1.0f)->fingerprint;
  EXPECT_NE(plain, text_env_make_for_scale(ctx, base, std::nullopt, 2.0f)->fingerprint);
  TextEnvConfig changed = base;
  changed.layout_scale = 3;
  EXPECT_NE(plain, text_env_make_for_scale(ctx, changed, std::nullopt, 1.0f)->fingerprint);
  changed = base;
  changed.words_key = 9;
  EXPECT_NE(plain, text_env_make_for_scale(ctx, changed, std::nullopt, 1.0f)->fingerprint);
  changed = base;
  changed.text_byte = 1;
  EXPECT_NE(plain, text_env_make_for_scale(ctx, changed, std::nullopt, 1.0f)->fingerprint);

  // Switching the cached flag on changes the extension digest; clearing the scope switches it
  // off again and the rebuilt fingerprint returns to the plain one of an empty-flag map.
  TextEnvRef env = text_env_make_for_scale(ctx, base, std::nullopt, 1.0f);
  TextEnv& own = text_env_edit(env);
  ext_map_set_flag(text_env_make_mut(own).extensions, kCachedFlagExtension, true);
  own.fingerprint = text_env_fingerprint(*own.core, own.toolkit_style_byte);
  const TextEnvRef derived = text_env_derive_cached(*env);
  EXPECT_FALSE(*ext_map_flag(*derived->core->extensions, kCachedFlagExtension));
  EXPECT_TRUE(*ext_map_flag(*env->core->extensions, kCachedFlagExtension));
  EXPECT_EQ(derived->fingerprint, text_env_build(*env)->fingerprint);
}

TEST(TextEnv, EditingChangesASoleHolderInPlaceAndCopiesASharedOne) {
  gui::Context ctx;
  TextEnvRef env = text_env_make_for_scale(ctx, {}, std::nullopt, 1.0f);
  const TextEnv* before = env.get();
  text_env_edit(env).size_key = 1;
  EXPECT_EQ(env.get(), before);
  const TextEnvRef other = env;
  text_env_edit(env).size_key = 2;
  EXPECT_NE(env.get(), before);
  EXPECT_EQ(other->size_key, 1u);
}

TEST(TextEnv, BuildingClearsEverySlotARootDoesNotKeep) {
  gui::Context ctx;
  TextEnvRef env = text_env_make_for_scale(ctx, {}, std::nullopt, 1.0f);
  TextEnv& e = text_env_edit(env);
  e.count_h = 3;
  e.value_l = 4;
  e.value_o = 5;
  e.override_byte = 2;
  e.path_flag = 1;
  e.words_i = {6, 7};
  const TextEnvRef built = text_env_build(*env);
  EXPECT_EQ(built->count_h, 3u);
  EXPECT_EQ(built->value_l, 4u);
  EXPECT_FALSE(built->value_o.has_value());
  EXPECT_EQ(built->override_byte, 0);
  EXPECT_EQ(built->path_flag, 0);
  EXPECT_EQ(built->words_i, (std::array<std::uint64_t, 2>{0, 7}));
}

TEST(TextEnv, TheBeginningOfAPassRecordsTheRootEnvironmentAndStylesTheToolkit) {
  gui::Context ctx;
  TextEnvConfig config;
  config.text_byte = 3;
  const TextEnvRef root = text_env_begin_pass(ctx, config, std::nullopt, 1);
  EXPECT_EQ(records_of(ctx).current_env, root);
  EXPECT_EQ(records_of(ctx).envs.at(1), root);
  EXPECT_EQ(ctx.style(true).text_flag, 3);
  EXPECT_EQ(ctx.style(false).text_flag, 3);
  const UiScope child{2, 0, true, false, nullptr};
  EXPECT_EQ(text_env_for_ui(ctx, child, config), root);
}

TEST(TextEnv, TheContextLanguageIsTheSelectedOneOrEnglish) {
  const std::vector<std::string> tags{"de-DE", "ja"};
  EXPECT_EQ(context_language(tags, 1), 0x6A6100u);
  EXPECT_EQ(context_language(tags, 2), 0x656E00u);
  EXPECT_EQ(context_language({}, std::nullopt), 0x656E00u);
}

}  // namespace
