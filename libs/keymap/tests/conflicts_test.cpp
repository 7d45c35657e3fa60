#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/conflicts.hpp"

namespace {

using namespace keymap_fixture;

// Who the asked command meets, with the two flags, as one short text per record.
std::vector<std::string> summary(const Keymap& keymap, const char* id) {
  std::vector<std::string> lines;
  for (const auto& c : keymap_conflicts(keymap, ref(id))) {
    lines.push_back(c.other_command.id + (c.scopes_apart ? " apart" : " shared") +
                    (c.both_default ? " default" : ""));
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(Conflicts, SeenFromBothSidesOfTheFixture) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  struct Case {
    const char* id;
    Lines expected;
  };
  const Case cases[] = {
      // "pane" is tracked: against "canvasView" it is Unrelated from its own side only.
      {"pane.find", {"app.find apart default"}},
      {"canvas.find", {"pane.find apart default", "app.find apart default"}},
      {"app.find", {"pane.find apart default", "canvas.find apart default"}},
      // Paired plain scopes share; an unpaired one is unrelated without assumed overlap.
      {"mixer.solo", {"app.jump apart default"}},
      {"browser.open", {"app.jump apart default"}},
      {"app.jump", {"mixer.solo apart default", "browser.open apart default"}},
      // Same scope: shared. Folding joins Ctrl+E and Cmd+E.
      {"clip.split", {"clip.edit shared default"}},
      {"clip.edit", {"clip.split shared default"}},
      // Same group text: never a conflict. Different texts: a conflict.
      {"zoom.in", {}},
      {"nav.next", {"nav.note shared default"}},
      // A double press and a press of one chord do not meet.
      {"marker.list", {}},
      {"ghost", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(summary(keymap, c.id), c.expected) << c.id;
}

TEST(Conflicts, RecordsKeepTheStoredShortcutsBesideTheFoldedOne) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  const auto conflicts = keymap_conflicts(keymap, ref("clip.edit"));
  ASSERT_EQ(conflicts.size(), 1u);
  const ShortcutConflict& c = conflicts[0];
  EXPECT_EQ(c.command.id, "clip.edit");
  EXPECT_EQ(c.scope, std::nullopt);
  EXPECT_EQ(c.shortcut, shortcut_of("Cmd+E"));
  EXPECT_EQ(c.other_shortcut, shortcut_of("Ctrl+E"));
  EXPECT_EQ(c.folded, shortcut_of("Cmd+E"));
  EXPECT_EQ(c.other_scope, std::nullopt);
  // The canvas command's application-wide binding names its scope.
  const auto canvas = keymap_conflicts(keymap, ref("canvas.find"));
  EXPECT_EQ(canvas.size(), 2u);
  const auto shifted =
      keymap_conflicts(keymap_build({entry("a", "pane", {"Application: Cmd+Shift+K"}),
                                     entry("b", "Application", {"Cmd+Shift+K"})},
                                    {}, KeyPlatform::Linux),
                       ref("a"));
  ASSERT_EQ(shifted.size(), 1u);
  EXPECT_EQ(shifted[0].scope, "Application");
  EXPECT_FALSE(shifted[0].scopes_apart);
  // On the Mac Ctrl+E and Cmd+E are two chords.
  EXPECT_TRUE(keymap_conflicts(fixture_keymap(KeyPlatform::Mac), ref("clip.edit")).empty());
}

TEST(Conflicts, AssumedOverlapGroupTiesHoldsAndOverrides) {
  Keymap keymap = fixture_keymap(KeyPlatform::Linux, /*assume_overlap=*/true);
  EXPECT_EQ(summary(keymap, "browser.open"),
            (Lines{"mixer.solo apart default", "app.jump apart default"}));
  // Still nothing from the tracked side of an undeclared relation.
  EXPECT_EQ(summary(keymap, "pane.find"), Lines{"app.find apart default"});
  keymap.group_ties = true;
  EXPECT_EQ(summary(keymap, "nav.next"), Lines{});

  // Holds count only while enabled.
  Keymap holds =
      keymap_build({entry("a", "Application", {"Hold H"}), entry("b", "Application", {"Hold H"})},
                   {}, KeyPlatform::Linux);
  EXPECT_EQ(summary(holds, "a"), Lines{});
  holds.hold_enabled = true;
  keymap_reindex(holds);
  EXPECT_EQ(summary(holds, "a"), Lines{"b shared default"});

  // An overridden binding is not a default.
  KeymapOverrides overrides;
  overrides.override_map["file.save"] = {"Cmd+K"};
  keymap_set_overrides(keymap, std::move(overrides));
  EXPECT_EQ(summary(keymap, "app.find"),
            (Lines{"file.save shared", "pane.find apart default", "canvas.find apart default"}));
}

TEST(ScopeRegistry, BuildersAndRelations) {
  ScopeRegistry registry;
  registry = scope_registry_add_plain(std::move(registry), "canvasView");
  registry = scope_registry_add_plain(std::move(registry), "canvasView");
  registry = scope_registry_add_tracked(std::move(registry), "canvasView");
  registry = scope_registry_add_tracked(std::move(registry), "pane");
  registry = scope_registry_add_tracked(std::move(registry), "timeline");
  registry = scope_registry_add_plain(std::move(registry), "mixer");
  registry.scope_pairs.emplace_back("mixer", "browser");
  EXPECT_EQ(registry.plain_scopes, (std::vector<std::string>{"canvasView", "mixer"}));
  EXPECT_EQ(registry.tracked_scopes, (std::vector<std::string>{"canvasView", "pane", "timeline"}));

  EXPECT_TRUE(scope_is_known(ScopeRegistry{}, "Application"));
  EXPECT_TRUE(scope_is_known(registry, "browser"));  // only in a pair
  EXPECT_FALSE(scope_is_known(registry, "dock"));
  EXPECT_TRUE(scopes_paired(registry, "browser", "mixer"));

  struct Case {
    const char* a;
    const char* b;
    ScopeRelation relation;
  };
  const Case cases[] = {
      {"dock", "dock", ScopeRelation::Shared},
      {"Application", "pane", ScopeRelation::Shadowed},
      {"pane", "Application", ScopeRelation::Shadowed},
      {"pane", "timeline", ScopeRelation::Shared},
      {"pane", "mixer", ScopeRelation::Unrelated},
      {"mixer", "pane", ScopeRelation::Shadowed},
      {"mixer", "browser", ScopeRelation::Shared},
      {"browser", "mixer", ScopeRelation::Shared},
      {"mixer", "dock", ScopeRelation::Unrelated},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope_relation(registry, c.a, c.b), c.relation) << c.a << " / " << c.b;
  }
}

}  // namespace
