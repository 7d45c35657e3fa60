#include <gtest/gtest.h>

#include <string>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/binding_lookup.hpp"
#include "tessaphon/keymap/chord_resolution.hpp"

namespace {

using namespace keymap_fixture;

const std::vector<BindingSlot>* slots_of(const Keymap& keymap, const char* text) {
  const auto found = keymap.chord_index.find(fold_shortcut(shortcut_of(text), keymap.platform));
  return found == keymap.chord_index.end() ? nullptr : &found->second;
}

TEST(KeymapBuild, FixtureIndexesEveryCommandOnce) {
  const Keymap keymap = keymap_build(fixture_entries(), fixture_registry(), KeyPlatform::Linux);
  ASSERT_EQ(keymap.commands.size(), kFixtureCount);
  EXPECT_EQ(keymap.revision, 1u);
  EXPECT_EQ(keymap.text_entry_policy, 1);
  EXPECT_FALSE(keymap.hold_enabled);
  for (std::uint32_t i = 0; i < kFixtureCount; ++i) {
    EXPECT_EQ(keymap.key_index.at(keymap.command_keys[i]), i);
    EXPECT_EQ(keymap.bindings[i], keymap.defaults[i]);
  }
  ASSERT_EQ(keymap.key_index.size(), kFixtureCount);
  for (const char* scope : {"Application", "pane", "canvasView", "mixer", "browser"}) {
    EXPECT_TRUE(keymap.known_scopes.contains(std::string_view(scope))) << scope;
  }
  // Declared but used by no command.
  EXPECT_FALSE(keymap.known_scopes.contains(std::string_view("timeline")));
  // A default written with a scope keeps it; one without takes the command's.
  EXPECT_EQ(keymap.defaults[kCanvasFind][0].scope, "canvasView");
  EXPECT_EQ(keymap.defaults[kCanvasFind][1].scope, "Application");
}

TEST(KeymapBuild, FirstRegistrationOfABindingKeyWins) {
  std::vector<CommandEntry> entries;
  entries.push_back(entry("edit.cut", "Application", {"Cmd+X"}));
  entries.back().command = ref("edit.cut", nlohmann::json::object());
  entries.push_back(entry("edit.cut", "strip", {"Cmd+Y"}));  // null params: the same key
  entries.push_back(entry("edit.copy", "Application", {"Cmd+C"}));
  const Keymap keymap = keymap_build(std::move(entries), {}, KeyPlatform::Linux);
  ASSERT_EQ(keymap.commands.size(), 2u);
  EXPECT_EQ(keymap.command_keys[0], "edit.cut");
  EXPECT_EQ(keymap.defaults[0].size(), 1u);
  EXPECT_EQ(keymap.defaults[0][0].shortcut, shortcut_of("Cmd+X"));
  EXPECT_EQ(keymap.key_index.at("edit.copy"), 1u);
  EXPECT_FALSE(keymap.known_scopes.contains(std::string_view("strip")));
  EXPECT_EQ(slots_of(keymap, "Cmd+Y"), nullptr);
}

TEST(KeymapBuild, CommandAndKeyLengthCaps) {
  std::vector<CommandEntry> entries;
  entries.push_back(entry(std::string(256, 'k').c_str(), "Application", {"F1"}));
  entries.push_back(entry(std::string(257, 'k').c_str(), "Application", {"F2"}));
  // The params count towards the key: "p", a space and the quoted text make 256 and 257 bytes.
  entries.push_back(entry("p", "Application", {"F3"}));
  entries.back().command = ref("p", std::string(252, 'x'));
  entries.push_back(entry("q", "Application", {"F6"}));
  entries.back().command = ref("q", std::string(253, 'x'));
  for (int i = 0; entries.size() < kMaxCommands + 2; ++i) {
    entries.push_back(entry(("cmd." + std::to_string(i)).c_str(), "Application", {}));
  }
  entries.push_back(entry("late", "Application", {"F4"}));
  const Keymap keymap = keymap_build(std::move(entries), {}, KeyPlatform::Linux);
  ASSERT_EQ(keymap.commands.size(), kMaxCommands);
  EXPECT_EQ(keymap.command_keys[0].size(), 256u);
  EXPECT_EQ(keymap.command_keys[1].size(), 256u);
  EXPECT_EQ(keymap.command_keys[1].substr(0, 3), "p \"");
  EXPECT_EQ(keymap.command_keys[2], "cmd.0");
  EXPECT_EQ(slots_of(keymap, "F6"), nullptr);
  EXPECT_FALSE(keymap.key_index.contains("late"));
  EXPECT_EQ(slots_of(keymap, "F2"), nullptr);
  EXPECT_EQ(slots_of(keymap, "F4"), nullptr);
}

TEST(KeymapBuild, DefaultListsDropRepeatsAndKeepSixteen) {
  std::vector<CommandEntry> entries;
  entries.push_back(entry("many", "pane", {}));
  for (int f = 1; f <= 17; ++f) {
    entries.back().shortcuts.push_back(scoped(("F" + std::to_string(f)).c_str()));
  }
  entries.push_back(entry("save", "pane",
                          {"Cmd+S", "Cmd+S", "pane: Cmd+S", "Application: Cmd+S", "Cmd+S Cmd+S"}));
  const Keymap keymap = keymap_build(std::move(entries), {}, KeyPlatform::Linux);
  ASSERT_EQ(keymap.defaults[0].size(), 16u);
  EXPECT_EQ(keymap.defaults[0].front().shortcut, shortcut_of("F1"));
  EXPECT_EQ(keymap.defaults[0].back().shortcut, shortcut_of("F16"));
  const std::vector<Binding> expected = {{shortcut_of("Cmd+S"), "pane"},
                                         {shortcut_of("Cmd+S"), "Application"},
                                         {shortcut_of("Cmd+S Cmd+S"), "pane"}};
  EXPECT_EQ(keymap.defaults[1], expected);
}

TEST(KeymapBuild, HoldBindingsKeepTheirPositionWhileLeftOutOfTheIndex) {
  Keymap keymap = keymap_build(fixture_entries(), fixture_registry(), KeyPlatform::Linux);
  EXPECT_EQ(slots_of(keymap, "Hold Space"), nullptr);
  EXPECT_EQ(slots_of(keymap, "Hold H"), nullptr);
  keymap.hold_enabled = true;
  keymap_reindex(keymap);
  EXPECT_EQ(keymap.revision, 2u);
  ASSERT_NE(slots_of(keymap, "Hold H"), nullptr);
  EXPECT_EQ(*slots_of(keymap, "Hold H"), (std::vector<BindingSlot>{{kViewScroll, 1}}));
}

TEST(KeymapBuild, CtrlFoldsIntoCmdOffTheMacOnly) {
  std::vector<CommandEntry> entries;
  entries.push_back(entry("a", "Application", {"Ctrl+K"}));
  entries.push_back(entry("b", "Application", {"Cmd+K"}));
  const Keymap linux_map = keymap_build(entries, {}, KeyPlatform::Linux);
  EXPECT_EQ(*slots_of(linux_map, "Cmd+K"), (std::vector<BindingSlot>{{0, 0}, {1, 0}}));
  // Bindings keep what was written.
  EXPECT_TRUE(linux_map.bindings[0][0].shortcut.chord.ctrl);
  const Keymap mac_map = keymap_build(entries, {}, KeyPlatform::Mac);
  EXPECT_EQ(*slots_of(mac_map, "Cmd+K"), (std::vector<BindingSlot>{{1, 0}}));
  EXPECT_EQ(*slots_of(mac_map, "Ctrl+K"), (std::vector<BindingSlot>{{0, 0}}));
}

TEST(KeymapBuild, EmptyKeymapCountsItsReindexes) {
  Keymap keymap = keymap_build({}, {}, KeyPlatform::Windows);
  EXPECT_EQ(keymap.revision, 1u);
  EXPECT_TRUE(keymap.commands.empty());
  EXPECT_TRUE(keymap.chord_index.empty());
  keymap_finish(keymap, parse_reserved_chords(reserved_chord_texts(KeyPlatform::Windows)));
  EXPECT_EQ(keymap.revision, 2u);
  EXPECT_EQ(keymap.reserved.size(), 6u);
}

TEST(ReservedChords, MatchPerPlatform) {
  struct Case {
    KeyPlatform platform;
    const char* chord;
    bool reserved;
  };
  const Case cases[] = {
      {KeyPlatform::Linux, "Ctrl+Alt+F1", true},
      {KeyPlatform::Linux, "Cmd+Alt+F1", true},
      {KeyPlatform::Linux, "Ctrl+Cmd+Alt+F12", true},
      {KeyPlatform::Linux, "Ctrl+Alt+F13", false},
      {KeyPlatform::Linux, "Alt+Shift+Tab", true},
      {KeyPlatform::Linux, "Alt+F4", true},
      {KeyPlatform::Linux, "Cmd+Tab", false},
      {KeyPlatform::Windows, "Ctrl+Escape", true},
      {KeyPlatform::Windows, "Ctrl+Shift+Escape", true},
      {KeyPlatform::Windows, "Ctrl+Alt+F1", false},
      {KeyPlatform::Mac, "Ctrl+Tab", false},
      {KeyPlatform::Mac, "Cmd+Tab", true},
      {KeyPlatform::Mac, "Cmd+`", true},
      {KeyPlatform::Mac, "Cmd+Ctrl+Tab", false},
      {KeyPlatform::Mac, "Alt+Tab", false},
  };
  for (const auto& c : cases) {
    const auto reserved = parse_reserved_chords(reserved_chord_texts(c.platform));
    EXPECT_EQ(chord_is_reserved(reserved, chord_of(c.chord), c.platform), c.reserved)
        << c.chord << " on " << static_cast<int>(c.platform);
  }
  EXPECT_EQ(parse_reserved_chords(reserved_chord_texts(KeyPlatform::Linux)).size(), 16u);
  EXPECT_FALSE(chord_is_reserved({}, chord_of("Alt+F4"), KeyPlatform::Linux));
}

TEST(ReservedChords, LeaveTheDefaultsWhateverTheirKind) {
  const auto kept = [](KeyPlatform platform) {
    const Keymap keymap = fixture_keymap(platform);
    std::vector<Shortcut> shortcuts;
    for (const auto& b : keymap.defaults[kSystemSwitch]) shortcuts.push_back(b.shortcut);
    EXPECT_EQ(keymap.bindings[kSystemSwitch], keymap.defaults[kSystemSwitch]);
    EXPECT_EQ(keymap.revision, 2u);
    return shortcuts;
  };
  EXPECT_EQ(kept(KeyPlatform::Linux),
            (std::vector<Shortcut>{shortcut_of("Cmd+Tab"), shortcut_of("Ctrl+Tab"),
                                   shortcut_of("Hold Cmd+Tab")}));
  EXPECT_EQ(kept(KeyPlatform::Mac),
            (std::vector<Shortcut>{shortcut_of("Ctrl+Alt+F2"), shortcut_of("Ctrl+Tab")}));
  // An unparsable reserved text is left out; the others still apply.
  const std::string_view texts[] = {"Alt+F4", "Hyper+X", "Ctrl+Tab"};
  EXPECT_EQ(parse_reserved_chords(texts),
            (std::vector<Chord>{chord_of("Alt+F4"), chord_of("Ctrl+Tab")}));
}

TEST(PrimaryChords, FirstReachingPressBindingOnEachPlatform) {
  struct Case {
    Command command;
    std::optional<const char*> linux_chord;
    std::optional<const char*> mac_chord;
  };
  const Case cases[] = {
      {kFileSave, "Cmd+S", "Cmd+S"},
      {kPaneFind, "Cmd+K", "Cmd+K"},    // tracked scope, active in its own context
      {kCanvasFind, "Cmd+K", "Cmd+K"},  // focused beats the application-wide binding
      {kAppFind, "Cmd+K", "Cmd+K"},     // the others do not reach "Application"
      {kBrowserOpen, "Cmd+J", "Cmd+J"},
      {kZoomFit, "Z", "Z"},                    // tied with its group
      {kNavNote, std::nullopt, std::nullopt},  // loses the tie to a lower index
      // Ctrl+E of a lower command shadows Cmd+E off the Mac: the second pass finds Shift+E.
      {kClipEdit, "Shift+E", "Cmd+E"},
      {kClipSplit, "Ctrl+E", "Ctrl+E"},  // stored as written
      {kSystemSwitch, "Cmd+Tab", "Ctrl+Alt+F2"},
      {kMarkerList, std::nullopt, std::nullopt},  // a double press is never shown this way
      {kViewScroll, std::nullopt, std::nullopt},  // nor a hold
  };
  const Keymap linux_map = fixture_keymap(KeyPlatform::Linux);
  const Keymap mac_map = fixture_keymap(KeyPlatform::Mac);
  for (const auto& c : cases) {
    const auto expect = [](const std::optional<const char*>& text) {
      return text ? std::optional(chord_of(*text)) : std::nullopt;
    };
    EXPECT_EQ(linux_map.primary_chords[c.command], expect(c.linux_chord)) << c.command;
    EXPECT_EQ(mac_map.primary_chords[c.command], expect(c.mac_chord)) << c.command;
    EXPECT_EQ(keymap_primary_chord_for(linux_map, linux_map.commands[c.command].command),
              expect(c.linux_chord));
  }
}

}  // namespace

namespace {

// The re-index shares lookups between bindings; the one-command rule must give the same answer
// on a crowded keymap with shared chords, groups, paired, tracked and unknown scopes.
TEST(PrimaryChords, ReindexAgreesWithTheOneCommandRule) {
  constexpr const char* kScopeNames[] = {"Application", "pane",    "timeline", "canvasView",
                                         "mixer",       "browser", "dock"};
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  std::vector<CommandEntry> entries;
  for (int i = 0; i < 300; ++i) {
    CommandEntry e;
    e.command = ref(("cmd." + std::to_string(i)).c_str());
    e.scope = kScopeNames[next(7)];
    if (next(3) == 0)
      e.group = {true, next(2) == 0 ? std::optional<std::string>("g") : std::nullopt};
    const std::uint32_t count = next(5);
    for (std::uint32_t b = 0; b < count; ++b) {
      Chord chord{next(2) == 0, next(3) == 0, next(4) == 0, next(4) == 0,
                  static_cast<Key>(next(12))};
      ScopedShortcut s{std::nullopt, {chord, static_cast<ShortcutKind>(next(6) == 0 ? 1 : 0)}};
      if (next(3) == 0) s.scope = scope_name_new(kScopeNames[next(7)]);
      e.shortcuts.push_back(s);
    }
    entries.push_back(std::move(e));
  }
  for (const KeyPlatform platform : {KeyPlatform::Linux, KeyPlatform::Mac}) {
    for (const bool overlap : {false, true}) {
      Keymap keymap = keymap_build(entries, fixture_registry(overlap), platform);
      keymap.group_ties = overlap;
      keymap_reindex(keymap);
      std::size_t with_primary = 0;
      for (std::uint32_t i = 0; i < keymap.commands.size(); ++i) {
        EXPECT_EQ(keymap.primary_chords[i], primary_chord_for(keymap, i)) << i;
        with_primary += keymap.primary_chords[i] ? 1 : 0;
      }
      // The keymap is crowded enough that some commands lose their chords and others keep them.
      EXPECT_GT(with_primary, 20u);
      EXPECT_LT(with_primary, keymap.commands.size());
    }
  }
}

}  // namespace
