#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/binding_lookup.hpp"
#include "tessaphon/keymap/chord_resolution.hpp"
#include "tessaphon/keymap/conflicts.hpp"

namespace {

using namespace keymap_fixture;
using Texts = std::vector<std::string>;

constexpr std::uint32_t kNudge = kFixtureCount;

// The fixture plus a command with parameters, built the board's whole way.
Keymap board_keymap(KeyPlatform platform, KeymapOverrides overrides, bool hold = false) {
  auto entries = fixture_entries();
  entries.push_back(entry("track.nudge", "pane", {"Alt+Right"}));
  entries.back().command = ref("track.nudge", {{"by", 2}});
  Keymap keymap = keymap_build(std::move(entries), fixture_registry(), platform);
  keymap_finish(keymap, parse_reserved_chords(reserved_chord_texts(platform)));
  if (hold != keymap.hold_enabled) {
    keymap.hold_enabled = hold;
    keymap_reindex(keymap);
  }
  keymap_set_overrides(keymap, std::move(overrides));
  return keymap;
}

KeymapOverrides overrides_of(std::initializer_list<std::pair<const std::string, Texts>> entries) {
  KeymapOverrides overrides;
  overrides.override_map = entries;
  return overrides;
}

std::vector<Binding> bindings(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<Binding> result;
  for (const auto& [text, scope] : list) result.push_back({shortcut_of(text), scope});
  return result;
}

TEST(Overrides, EmptyMapLeavesTheDefaults) {
  const Keymap keymap = board_keymap(KeyPlatform::Linux, {});
  EXPECT_EQ(keymap.bindings, keymap.defaults);
  for (const auto& key : keymap.override_keys) EXPECT_EQ(key, std::nullopt);
  EXPECT_FALSE(keymap.noncanonical_overrides);
  // Build, reserved defaults, overrides: three re-indexes.
  EXPECT_EQ(keymap.revision, 3u);
  EXPECT_EQ(board_keymap(KeyPlatform::Linux, {}, /*hold=*/true).revision, 4u);
}

TEST(Overrides, ReplaceUnbindOrKeepTheDefaults) {
  const Keymap keymap = board_keymap(KeyPlatform::Linux, overrides_of({
                                                             {"file.save", {"Cmd+Shift+S", "F2"}},
                                                             {"tool.arrow", {}},
                                                             {"zoom.in", {"Hyper+Z", "Cmd+F36"}},
                                                         }));
  EXPECT_EQ(keymap.bindings[kFileSave],
            bindings({{"Cmd+Shift+S", "Application"}, {"F2", "Application"}}));
  EXPECT_EQ(keymap.override_keys[kFileSave], "file.save");
  // No texts at all: the command loses its shortcuts.
  EXPECT_TRUE(keymap.bindings[kToolArrow].empty());
  EXPECT_EQ(keymap.override_keys[kToolArrow], "tool.arrow");
  // Only unusable texts: the defaults stay in force, but the key is recorded.
  EXPECT_EQ(keymap.bindings[kZoomIn], keymap.defaults[kZoomIn]);
  EXPECT_EQ(keymap.override_keys[kZoomIn], "zoom.in");
  EXPECT_FALSE(keymap.noncanonical_overrides);
  // The chord index follows the effective bindings.
  EXPECT_TRUE(resolve_chord(keymap, chord_of("A"), ShortcutKind::Press, {}, {},
                            [](const CommandRef&, ScopeLevel) { return true; })
                  .empty());
  EXPECT_EQ(keymap_primary_chord_for(keymap, ref("file.save")), chord_of("Cmd+Shift+S"));
}

TEST(Overrides, ExactBindingKeyBeatsAnotherSpelling) {
  // The spaced spelling sorts first by bytes, yet the exact key is applied.
  const Keymap both = board_keymap(
      KeyPlatform::Linux,
      overrides_of({{"track.nudge { \"by\": 2 }", {"F7"}}, {"track.nudge {\"by\":2}", {"F8"}}}));
  EXPECT_EQ(both.bindings[kNudge], bindings({{"F8", "pane"}}));
  EXPECT_EQ(both.override_keys[kNudge], "track.nudge {\"by\":2}");
  EXPECT_TRUE(both.noncanonical_overrides);

  const Keymap other =
      board_keymap(KeyPlatform::Linux, overrides_of({{"track.nudge {\"by\": 2}", {"F7"}}}));
  EXPECT_EQ(other.bindings[kNudge], bindings({{"F7", "pane"}}));
  EXPECT_EQ(other.override_keys[kNudge], "track.nudge {\"by\": 2}");
  EXPECT_TRUE(other.noncanonical_overrides);
}

TEST(Overrides, TextRules) {
  struct Case {
    const char* text;
    KeyPlatform platform;
    bool accepted;
  };
  const Case cases[] = {
      {"Hold H", KeyPlatform::Linux, true},
      {"Hold Shift+H", KeyPlatform::Linux, true},
      {"Hold ;", KeyPlatform::Linux, true},
      {"Hold Space", KeyPlatform::Linux, false},
      {"Hold F5", KeyPlatform::Linux, false},
      {"Hold `", KeyPlatform::Linux, false},
      {"Hold Cmd+H", KeyPlatform::Linux, false},
      {"Hold Alt+H", KeyPlatform::Linux, false},
      {"Ctrl+Alt+F3", KeyPlatform::Linux, false},
      {"Ctrl+Alt+F3 Ctrl+Alt+F3", KeyPlatform::Linux, false},  // whatever the kind
      {"Ctrl+Tab", KeyPlatform::Mac, true},
      {"Cmd+Tab", KeyPlatform::Mac, false},
      {"Application: F9", KeyPlatform::Linux, true},
      {"timeline: F9", KeyPlatform::Linux, true},  // declared, though no command uses it
      {"mixer: F9", KeyPlatform::Linux, true},
      {"nowhere: F9", KeyPlatform::Linux, false},
  };
  for (const auto& c : cases) {
    const Keymap keymap = board_keymap(c.platform, overrides_of({{"marker.add", {c.text, "F12"}}}));
    const bool found = keymap.bindings[kMarkerAdd].size() == 2;
    EXPECT_EQ(found, c.accepted) << c.text;
  }
  // A scope that only a command's own default brings is known too.
  Keymap keymap = keymap_build({entry("a", "strip", {}), entry("b", "Application", {"F1"})}, {},
                               KeyPlatform::Linux);
  keymap_set_overrides(keymap, overrides_of({{"b", {"strip: F2", "dock: F3"}}}));
  EXPECT_EQ(keymap.bindings[1], bindings({{"F2", "strip"}}));
}

TEST(Overrides, RepeatsFallAwayAndSixteenAreKept) {
  Texts twenty;
  for (int f = 1; f <= 20; ++f) twenty.push_back("Shift+F" + std::to_string(f));
  const Keymap keymap = board_keymap(
      KeyPlatform::Linux,
      overrides_of({{"file.save", {"F2", "F2", "Application: F2"}}, {"marker.add", twenty}}));
  EXPECT_EQ(keymap.bindings[kFileSave], bindings({{"F2", "Application"}}));
  ASSERT_EQ(keymap.bindings[kMarkerAdd].size(), 16u);
  EXPECT_EQ(keymap.bindings[kMarkerAdd].back().shortcut, shortcut_of("Shift+F16"));
}

TEST(Overrides, ApplyingTwiceGivesTheSameKeymap) {
  Keymap keymap = board_keymap(KeyPlatform::Linux,
                               overrides_of({{"file.save", {"F2"}}, {"app.find", {"Cmd+J"}}}));
  const auto bindings_before = keymap.bindings;
  const auto keys_before = keymap.override_keys;
  const auto index_before = keymap.chord_index;
  const auto revision = keymap.revision;
  keymap_apply_overrides(keymap);
  keymap_apply_overrides(keymap);
  EXPECT_EQ(keymap.bindings, bindings_before);
  EXPECT_EQ(keymap.override_keys, keys_before);
  EXPECT_EQ(keymap.chord_index, index_before);
  EXPECT_EQ(keymap.revision, revision + 2);
  // Dropping the entry restores the command's defaults.
  keymap_set_overrides(keymap, overrides_of({{"app.find", {"Cmd+J"}}}));
  EXPECT_EQ(keymap.bindings[kFileSave], keymap.defaults[kFileSave]);
  EXPECT_EQ(keymap.override_keys[kFileSave], std::nullopt);
}

TEST(OverrideReport, NotesInOrder) {
  KeymapOverrides overrides = overrides_of({
      {"file.save", {"Cmd+Shfit+S", "Alt+F4", "nowhere: F2", "Hold Space", "F3", "F3"}},
      {"ghost.command", {"F1"}},
      {"track.nudge {\"by\":2}", {"F8"}},
      {"track.nudge {\"by\": 2}", {"Hyper+Q"}},
      {"tool.arrow", {}},
      {"not a reference {", {"F1"}},
  });
  overrides.override_notes.push_back(OutsideCountNote{7});
  overrides.override_notes.push_back(OutsideTextNote{"from the settings file", 3});
  const Keymap keymap = board_keymap(KeyPlatform::Linux, std::move(overrides));

  const std::vector<OverrideNote> expected = {
      OutsideCountNote{7},
      OutsideTextNote{"from the settings file", 3},
      BadTextNote{{BindingTextErrorKind::Shortcut, {ShortcutErrorKind::UnknownModifier, "Shfit"}},
                  "file.save",
                  "Cmd+Shfit+S"},
      ReservedChordNote{"file.save", "Alt+F4"},
      UnknownScopeNote{"file.save", "nowhere: F2"},
      UnknownCommandNote{"ghost.command"},
      UnknownCommandNote{"not a reference {"},
      NotAppliedNote{"track.nudge {\"by\": 2}"},
  };
  EXPECT_EQ(keymap_report(keymap), expected);
}

TEST(OverrideReport, ReservedTextsOnWindows) {
  const Keymap keymap = board_keymap(KeyPlatform::Windows,
                                     overrides_of({{"file.save", {"Alt+F4", "nowhere: Alt+F4"}}}));
  const std::vector<OverrideNote> expected = {ReservedChordNote{"file.save", "Alt+F4"},
                                              ReservedChordNote{"file.save", "nowhere: Alt+F4"}};
  EXPECT_EQ(keymap_report(keymap), expected);
}

}  // namespace
