#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/theme/format.hpp"
#include "tessaphon/theme/resolve.hpp"

namespace tessaphon::theme {
namespace {

using nlohmann::json;
using R = ColorRole;

json document() {
  return json{
      {"schema", "vantor-design-theme"},
      {"schema_version", 1},
      {"id", "test.theme"},
      {"seeds",
       {{"neutral", "#535353"},
        {"accent", "#378ef0"},
        {"status",
         {{"good", "#85dc6a"}, {"warn", "#e8b046"}, {"bad", "#ec5b62"}, {"info", "#378ef0"}}}}}};
}

std::string problems_of(const json& doc) {
  const auto theme = read_theme_text(doc.dump());
  return theme ? std::string("accepted") : format_problem_list(theme.error());
}

TEST(ValidateTheme, ReportsEachReferenceCycleOnceFromItsLowestRole) {
  struct Case {
    const char* what;
    json light, dark, high_contrast, apps;
    std::string problems;
  };
  const Case cases[] = {
      {"two roles in both maps and under every row",
       {{"accent.text", "{accent.solid}"}, {"accent.solid", "{accent.text}"}},
       {{"accent.text", "{accent.solid}"}, {"accent.solid", "{accent.text}"}},
       nullptr,
       {{"tessaphon", json::object()}},
       "light.\"accent.solid\": references form a cycle: accent.solid -> accent.text -> "
       "accent.solid"},
      {"a role on itself",
       nullptr,
       {{"text.muted", "{text.muted}"}},
       nullptr,
       nullptr,
       "dark.\"text.muted\": references form a cycle: text.muted -> text.muted"},
      {"a chain leading into a cycle",
       {{"accent.hover", "{accent.solid}"}, {"accent.solid", "{accent.solid}"}},
       nullptr,
       nullptr,
       nullptr,
       "light.\"accent.solid\": references form a cycle: accent.solid -> accent.solid"},
      {"a cycle across the high-contrast layer",
       {{"text.faint", "{text.muted}"}},
       nullptr,
       {{"light", {{"text.muted", "{text.faint}"}}}},
       nullptr,
       "high_contrast.light.\"text.muted\": references form a cycle: text.muted -> text.faint -> "
       "text.muted"},
      {"a cycle an application row closes and its high-contrast colour breaks",
       {{"text.faint", "{text.muted}"}},
       nullptr,
       nullptr,
       {{"tessaphon",
         {{"light", {{"text.muted", "{text.faint}"}}},
          {"high_contrast", {{"light", {{"text.muted", "#000000"}}}}}}}},
       "apps.tessaphon.light.\"text.muted\": references form a cycle: text.muted -> text.faint -> "
       "text.muted"},
  };
  for (const Case& c : cases) {
    json doc = document();
    if (!c.light.is_null()) doc["light"] = c.light;
    if (!c.dark.is_null()) doc["dark"] = c.dark;
    if (!c.high_contrast.is_null()) doc["high_contrast"] = c.high_contrast;
    if (!c.apps.is_null()) doc["apps"] = c.apps;
    EXPECT_EQ(problems_of(doc), c.problems) << c.what;
  }
}

TEST(ValidateTheme, AcceptsReferencesThatSettle) {
  json doc = document();
  doc["light"] = {{"state.selected", "{accent.soft}"}};
  EXPECT_EQ(problems_of(doc), "accepted");
}

TEST(ValidateTheme, ReportsReferencesThatNeverSettle) {
  // The text depends on the surface through contrast repair and the surface takes the text's
  // colour, so each pass moves both again.
  json doc = document();
  doc["light"] = {{"surface.background", "{text.normal}"}, {"surface.raised", "{text.normal}"}};
  // Found in light, standard contrast first; the same roles again in high contrast and in the
  // dark variant are not reported twice.
  EXPECT_EQ(problems_of(doc),
            "light.\"surface.background\": references depend on themselves through derivation and "
            "never settle: surface.background, surface.raised");
  // A cycle ends validation before any settling is tried.
  doc["dark"] = {{"text.muted", "{text.muted}"}};
  EXPECT_EQ(problems_of(doc),
            "dark.\"text.muted\": references form a cycle: text.muted -> text.muted");
}

TEST(SettleReferences, WritesTheTargetsFinalColour) {
  json doc = document();
  doc["light"] = {{"state.selected", "{accent.soft}"}};
  doc["dark"] = {{"state.hover", "{accent.soft}"}};
  const DesignTheme theme = read_theme_text(doc.dump()).value();
  const ResolveKey light = make_resolve_key(Variant::Light, false, false, false, 1);
  const auto settled = settle_references(theme, light, std::nullopt, validation_token_config());
  ASSERT_TRUE(settled.has_value());
  ASSERT_TRUE(settled->tokens.has_value());
  EXPECT_TRUE(settled->changes.empty());
  EXPECT_EQ(settled->theme.overrides.light.colours.at(R::StateSelected),
            settled->tokens->color.accent.soft);
  EXPECT_EQ(settled->tokens->color.state.selected, settled->tokens->color.accent.soft);
  // The dark reference waits for a dark request.
  EXPECT_FALSE(settled->theme.overrides.dark.colours.contains(R::StateHover));
  EXPECT_EQ(resolve_theme(theme, light, std::nullopt, validation_token_config()), *settled->tokens);
}

TEST(SettleReferences, OnlyTheTopmostSettingOfARoleCounts) {
  DesignTheme theme = read_theme_text(document().dump()).value();
  const ResolveKey light = make_resolve_key(Variant::Light, false, false, false, 1);
  EXPECT_FALSE(
      settle_references(theme, light, std::nullopt, validation_token_config()).has_value());

  AppOverrides row;
  row.overrides.light.references[R::StateSelected] = R::AccentText;
  theme.overrides.light.colours[R::StateSelected] = rgba(1, 2, 3);
  theme.apps.emplace(*parse_identifier("tessaphon"), row);
  // Without the application the colour stands and nothing needs settling.
  EXPECT_FALSE(
      settle_references(theme, light, std::nullopt, validation_token_config()).has_value());
  const auto settled = settle_references(theme, light, "tessaphon", validation_token_config());
  ASSERT_TRUE(settled.has_value());
  EXPECT_EQ(settled->tokens->color.state.selected, settled->tokens->color.accent.text);

  // A high-contrast colour hides the row's reference in high contrast only.
  theme.high_contrast.light.colours[R::StateSelected] = rgba(4, 5, 6);
  const ResolveKey high = make_resolve_key(Variant::Light, true, false, false, 1);
  EXPECT_FALSE(settle_references(theme, high, "tessaphon", validation_token_config()).has_value());
}

}  // namespace
}  // namespace tessaphon::theme
