#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/chord_resolution.hpp"

namespace {

using namespace keymap_fixture;

const AvailabilityTest kEverything = [](const CommandRef&, ScopeLevel) { return true; };

// The ids a chord resolves to, in order; empty for no command.
std::vector<std::string> ids(const Keymap& keymap, const char* chord, const ScopeContext& context,
                             std::span<const std::string> outer = {},
                             ShortcutKind kind = ShortcutKind::Press) {
  std::vector<std::string> result;
  for (const auto& c : resolve_chord(keymap, chord_of(chord), kind, context, outer, kEverything)) {
    result.push_back(c.id);
  }
  return result;
}

using Ids = std::vector<std::string>;

TEST(ChordResolution, ScopeLevelsRankTheBindingsOfOneChord) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  const std::vector<std::string> pane_active = {"pane"};
  const std::vector<std::string> mixer_outer = {"mixer"};
  struct Case {
    const char* what;
    ScopeContext context;
    std::span<const std::string> outer;
    const char* chord;
    Ids expected;
  };
  const Case cases[] = {
      {"tracked and active beats focused", {pane_active, "canvasView"}, {}, "Cmd+K", {"pane.find"}},
      {"focused beats application", {{}, "canvasView"}, {}, "Cmd+K", {"canvas.find"}},
      // A tracked scope never matches unless active, even when it is the focused scope.
      {"tracked but inactive", {{}, "pane"}, {}, "Cmd+K", {"app.find"}},
      {"nothing focused", {}, {}, "Cmd+K", {"app.find"}},
      {"outer beats paired", {{}, "canvasView"}, mixer_outer, "Cmd+J", {"mixer.solo"}},
      {"paired beats application", {{}, "canvasView"}, {}, "Cmd+J", {"mixer.solo"}},
      {"outer without focus", {}, mixer_outer, "Cmd+J", {"mixer.solo"}},
      {"unpaired plain scope", {{}, "timeline"}, {}, "Cmd+J", {"app.jump"}},
      {"focused plain scope", {{}, "browser"}, {}, "Cmd+J", {"browser.open"}},
      {"nothing bound", {}, {}, "Cmd+Shift+F9", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(keymap, c.chord, c.context, c.outer), c.expected) << c.what;

  const ScopeRegistry& registry = keymap.scope_registry;
  const ScopeContext focused{pane_active, "canvasView", false};
  EXPECT_EQ(scope_level(registry, "pane", focused, {}), ScopeLevel::Active);
  EXPECT_EQ(scope_level(registry, "timeline", focused, {}), std::nullopt);
  EXPECT_EQ(scope_level(registry, "canvasView", focused, {}), ScopeLevel::Focused);
  EXPECT_EQ(scope_level(registry, "mixer", focused, mixer_outer), ScopeLevel::Outer);
  EXPECT_EQ(scope_level(registry, "mixer", focused, {}), ScopeLevel::Paired);
  EXPECT_EQ(scope_level(registry, "Application", focused, {}), ScopeLevel::Global);
  EXPECT_EQ(scope_level(registry, "browser", focused, {}), std::nullopt);
}

TEST(ChordResolution, AssumedOverlapMatchesLastOfAll) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux, /*assume_overlap=*/true);
  const ScopeContext timeline{{}, "timeline", false};
  // The browser binding matches only by assumption and loses to "Application".
  EXPECT_EQ(ids(keymap, "Cmd+J", timeline), Ids{"app.jump"});
  EXPECT_EQ(scope_level(keymap.scope_registry, "browser", timeline, {}), ScopeLevel::Assumed);
  // Alone on its chord, an assumed match runs.
  Keymap single = keymap_build({entry("b.open", "browser", {"F9"})}, fixture_registry(true),
                               KeyPlatform::Linux);
  EXPECT_EQ(ids(single, "F9", timeline), Ids{"b.open"});
  single.scope_registry.assume_overlap = false;
  EXPECT_EQ(ids(single, "F9", timeline), Ids{});
}

TEST(ChordResolution, TextEntryPolicies) {
  const std::vector<std::string> pane_active = {"pane"};
  struct Case {
    const char* chord;
    KeyPlatform platform;
    std::uint8_t policy;
    bool pane_is_active;
    Ids expected;
  };
  const Case cases[] = {
      {"A", KeyPlatform::Linux, 1, false, {}},
      {"F5", KeyPlatform::Linux, 1, false, {"transport.locate"}},
      {"Ctrl+S", KeyPlatform::Linux, 1, false, {"file.save"}},
      {"Cmd+S", KeyPlatform::Mac, 1, false, {"file.save"}},
      {"Alt+Q", KeyPlatform::Linux, 0, false, {"view.quick"}},
      {"Alt+Q", KeyPlatform::Linux, 1, false, {}},
      {"F5", KeyPlatform::Linux, 2, false, {}},
      {"Ctrl+S", KeyPlatform::Linux, 2, false, {}},
      {"A", KeyPlatform::Linux, 0, false, {}},
      // Text-editing chords stay with the field, except for bindings of an active tracked scope.
      {"Ctrl+A", KeyPlatform::Linux, 0, false, {}},
      {"Ctrl+A", KeyPlatform::Linux, 1, true, {"pane.select_all"}},
      {"Cmd+A", KeyPlatform::Mac, 1, false, {}},
      {"Cmd+A", KeyPlatform::Mac, 2, true, {"pane.select_all"}},
      // The Mac's Control line-editing chords stay with the field too.
      {"Ctrl+E", KeyPlatform::Mac, 1, false, {}},
  };
  for (const auto& c : cases) {
    Keymap keymap = fixture_keymap(c.platform);
    keymap.text_entry_policy = c.policy;
    const ScopeContext context{c.pane_is_active ? std::span<const std::string>(pane_active)
                                                : std::span<const std::string>(),
                               std::nullopt, true};
    EXPECT_EQ(ids(keymap, c.chord, context), c.expected)
        << c.chord << " policy " << int{c.policy} << " platform " << int(c.platform);
  }
}

TEST(ChordResolution, GroupTiesAndTheLowestIndex) {
  Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  EXPECT_EQ(ids(keymap, "Z", {}), (Ids{"zoom.in", "zoom.fit"}));
  EXPECT_EQ(ids(keymap, "N", {}), Ids{"nav.next"});
  // Both ungrouped: the lower index wins.
  EXPECT_EQ(ids(keymap, "Cmd+E", {}), Ids{"clip.split"});
  keymap.group_ties = true;
  EXPECT_EQ(ids(keymap, "N", {}), (Ids{"nav.next", "nav.note"}));
  // A grouped command tied with an ungrouped one is no group.
  keymap.commands[kNavNote].group = {};
  EXPECT_EQ(ids(keymap, "N", {}), Ids{"nav.next"});
  // Group texts compare byte for byte, both absent counting as the same.
  keymap.group_ties = false;
  keymap.commands[kNavNext].group = {true, std::nullopt};
  keymap.commands[kNavNote].group = {true, std::nullopt};
  EXPECT_EQ(ids(keymap, "N", {}), (Ids{"nav.next", "nav.note"}));
}

TEST(ChordResolution, FoldingFollowsThePlatform) {
  const Keymap linux_map = fixture_keymap(KeyPlatform::Linux);
  const Keymap mac_map = fixture_keymap(KeyPlatform::Mac);
  EXPECT_EQ(ids(linux_map, "Ctrl+S", {}), Ids{"file.save"});
  EXPECT_EQ(ids(linux_map, "Ctrl+Cmd+S", {}), Ids{"file.save"});
  EXPECT_EQ(ids(mac_map, "Ctrl+S", {}), Ids{});
  EXPECT_EQ(ids(mac_map, "Cmd+E", {}), Ids{"clip.edit"});
  EXPECT_EQ(ids(mac_map, "Ctrl+E", {}), Ids{"clip.split"});
}

TEST(ChordResolution, AvailabilityIsAskedOncePerMatchingBinding) {
  Keymap keymap = keymap_build(
      {entry("a", "Application", {"Cmd+K"}), entry("b", "Application", {"Cmd+K", "pane: Cmd+K"}),
       entry("c", "pane", {"Cmd+K"})},
      {}, KeyPlatform::Linux);
  std::vector<std::pair<std::string, ScopeLevel>> asked;
  const AvailabilityTest refuse_a = [&](const CommandRef& c, ScopeLevel level) {
    asked.emplace_back(c.id, level);
    return c.id != "a";
  };
  const ScopeContext focused{{}, "pane", true};  // text entry: Cmd+K still leaves the field
  const auto result =
      resolve_chord(keymap, chord_of("Ctrl+K"), ShortcutKind::Press, focused, {}, refuse_a);
  // b is collected once, at its better level, and wins the tie with c by its lower index.
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].id, "b");
  const std::vector<std::pair<std::string, ScopeLevel>> expected = {{"a", ScopeLevel::Global},
                                                                    {"b", ScopeLevel::Global},
                                                                    {"b", ScopeLevel::Focused},
                                                                    {"c", ScopeLevel::Focused}};
  EXPECT_EQ(asked, expected);

  asked.clear();
  const Keymap empty = keymap_build({}, {}, KeyPlatform::Linux);
  EXPECT_TRUE(
      resolve_chord(empty, chord_of("Cmd+K"), ShortcutKind::Press, {}, {}, refuse_a).empty());
  EXPECT_TRUE(asked.empty());
}

TEST(ChordResolution, HoldsIgnoreAvailabilityAndNeedHoldsEnabled) {
  Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  EXPECT_EQ(resolve_hold_chord(keymap, chord_of("Space"), {}), std::nullopt);
  keymap.hold_enabled = true;
  keymap_reindex(keymap);
  const auto held = resolve_hold_chord(keymap, chord_of("Space"), {});
  ASSERT_TRUE(held);
  EXPECT_EQ(held->id, "view.scroll");
  // A press of the same chord is another shortcut.
  EXPECT_EQ(ids(keymap, "Space", {}), Ids{});
  EXPECT_EQ(ids(keymap, "M", {}, {}, ShortcutKind::DoublePress), Ids{"marker.list"});
}

TEST(ChordResolution, ManyScopesOnOneChord) {
  // More distinct scopes on one chord than a lookup remembers levels for.
  std::vector<CommandEntry> entries;
  std::vector<std::string> names;
  for (int i = 0; i < 80; ++i) names.push_back("scope" + std::to_string(i));
  for (int i = 0; i < 80; ++i) {
    entries.push_back(entry(("cmd." + std::to_string(i)).c_str(), names[i].c_str(), {"Cmd+K"}));
  }
  entries.push_back(entry("app", "Application", {"Cmd+K"}));
  const Keymap keymap = keymap_build(std::move(entries), {}, KeyPlatform::Linux);
  for (const int focused : {0, 63, 64, 79}) {
    EXPECT_EQ(ids(keymap, "Cmd+K", {{}, names[focused], false}),
              Ids{"cmd." + std::to_string(focused)});
  }
  EXPECT_EQ(ids(keymap, "Cmd+K", {{}, "elsewhere", false}), Ids{"app"});
  EXPECT_EQ(keymap.primary_chords[70], chord_of("Cmd+K"));
}

TEST(ChordResolution, ReachingACommandInItsOwnScope) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  EXPECT_TRUE(chord_reaches_command(keymap, kPaneFind, keymap.bindings[kPaneFind][0]));
  EXPECT_TRUE(chord_reaches_command(keymap, kCanvasFind, keymap.bindings[kCanvasFind][0]));
  EXPECT_TRUE(chord_reaches_command(keymap, kCanvasFind, keymap.bindings[kCanvasFind][1]));
  EXPECT_FALSE(chord_reaches_command(keymap, kNavNote, keymap.bindings[kNavNote][0]));
  EXPECT_TRUE(chord_reaches_command(keymap, kZoomFit, keymap.bindings[kZoomFit][0]));
  EXPECT_FALSE(chord_reaches_command(keymap, kClipEdit, keymap.bindings[kClipEdit][0]));
}

}  // namespace
