#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/binding_lookup.hpp"

namespace {

using namespace keymap_fixture;

Keymap lookup_keymap() {
  std::vector<CommandEntry> entries;
  entries.push_back(entry("view.pan", "canvasView",
                          {"Cmd+P", "Hold Space", "Application: Cmd+Shift+P", "canvasView: F4"}));
  entries.push_back(entry("track.nudge", "pane", {"Alt+Right"}));
  entries.back().command = ref("track.nudge", {{"by", 2}, {"unit", "beat"}});
  entries.push_back(entry("view.twice", "Application", {"V V"}));
  return keymap_build(std::move(entries), {}, KeyPlatform::Linux);
}

TEST(BindingLookup, ByReferenceAndByOverrideKeyText) {
  const Keymap keymap = lookup_keymap();
  EXPECT_EQ(keymap_binding_for(keymap, ref("view.pan", nlohmann::json::object())), 0u);
  EXPECT_EQ(keymap_binding_for(keymap, ref("track.nudge", {{"unit", "beat"}, {"by", 2}})), 1u);
  EXPECT_EQ(keymap_binding_for(keymap, ref("track.nudge", {{"unit", "beat"}, {"by", 2.0}})),
            std::nullopt);
  EXPECT_EQ(keymap_binding_for(keymap, ref("track.nudge")), std::nullopt);

  struct Case {
    std::string key;
    std::optional<std::uint32_t> index;
  };
  const Case cases[] = {
      {"view.pan", 0},
      {"track.nudge {\"by\":2,\"unit\":\"beat\"}", 1},
      {"track.nudge {\"by\": 2, \"unit\": \"beat\"}", 1},
      {"track.nudge {\"unit\":\"beat\",\"by\":2}", 1},
      {"track.nudge {\"by\":2}", std::nullopt},
      {"view.pan null", 0},
      {"view.pan {}", 0},
      {"track.nudge {\"by\":2,\"unit\":\"beat\"" + std::string(240, ' ') + "}", std::nullopt},
      {"ghost", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keymap_binding_for_text(keymap, c.key), c.index) << c.key;
  EXPECT_EQ(keymap_binding_for_text(keymap_build({}, {}, KeyPlatform::Linux), "view.pan"),
            std::nullopt);
}

TEST(BindingLookup, ShortcutsAsShown) {
  Keymap keymap = lookup_keymap();
  const std::vector<DisplayShortcut> presses = {
      {std::nullopt, shortcut_of("Cmd+P")},
      {"Application", shortcut_of("Cmd+Shift+P")},
      {std::nullopt, shortcut_of("F4")},
  };
  EXPECT_EQ(keymap_shortcuts_for(keymap, ref("view.pan")), presses);
  keymap.hold_enabled = true;
  keymap_reindex(keymap);
  const auto with_hold = keymap_shortcuts_for(keymap, ref("view.pan"));
  ASSERT_EQ(with_hold.size(), 4u);
  EXPECT_EQ(with_hold[1], (DisplayShortcut{std::nullopt, shortcut_of("Hold Space")}));

  EXPECT_TRUE(keymap_shortcuts_for(keymap, ref("ghost")).empty());
  EXPECT_EQ(keymap_primary_chord_for(keymap, ref("ghost")), std::nullopt);
  // A double press is listed but never labels the command.
  EXPECT_EQ(keymap_shortcuts_for(keymap, ref("view.twice")).size(), 1u);
  EXPECT_EQ(keymap_primary_chord_for(keymap, ref("view.twice")), std::nullopt);
  EXPECT_EQ(keymap_primary_chord_for(keymap, ref("view.pan")), chord_of("Cmd+P"));
}

}  // namespace
