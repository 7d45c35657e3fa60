#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/key_press.hpp"

namespace {

using namespace keymap_fixture;

const AvailabilityTest kEverything = [](const CommandRef&, ScopeLevel) { return true; };

KeyEvent typed(Key key, char32_t text) {
  KeyEvent event;
  event.logical_key = key;
  event.physical_key = key;
  event.text = text;
  return event;
}

KeyEvent with(Key key, bool cmd = false, bool alt = false, bool shift = false) {
  KeyEvent event;
  event.logical_key = key;
  event.physical_key = key;
  event.cmd = cmd;
  event.alt = alt;
  event.shift = shift;
  return event;
}

std::string id_of(const KeyResolution& r) {
  return r.command ? r.command->id : "";
}

// Presses a key at `time` with double-press tracking, in the focused scope given.
struct Presser {
  const Keymap& keymap;
  KeyboardLayout layout;
  LastPress last;
  KeyResolution press(const KeyEvent& event, double time,
                      std::optional<std::string_view> focused = std::nullopt) {
    const ScopeContext scope{{}, focused, false};
    return resolve_key_press(last, layout, keymap, event, scope, {}, time, true, kEverything);
  }
};

TEST(KeyPress, DoublePressesWithinTheWindowInOneScope) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  struct Step {
    double time;
    std::optional<std::string_view> focused;
    const char* expected;
    ShortcutKind kind;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"half a second apart",
       {{1.0, {}, "marker.add", ShortcutKind::Press},
        {1.5, {}, "marker.list", ShortcutKind::DoublePress}}},
      {"the whole window apart",
       {{1.0, {}, "marker.add", ShortcutKind::Press},
        {1.6, {}, "marker.add", ShortcutKind::Press}}},
      {"another focused scope",
       {{1.0, "mixer", "marker.add", ShortcutKind::Press},
        {1.2, {}, "marker.add", ShortcutKind::Press},
        {1.4, {}, "marker.list", ShortcutKind::DoublePress}}},
      {"time running backwards",
       {{2.0, {}, "marker.add", ShortcutKind::Press},
        {1.9, {}, "marker.add", ShortcutKind::Press}}},
      {"three quick presses",
       {{1.0, {}, "marker.add", ShortcutKind::Press},
        {1.1, {}, "marker.list", ShortcutKind::DoublePress},
        {1.2, {}, "marker.add", ShortcutKind::Press},
        {1.3, {}, "marker.list", ShortcutKind::DoublePress}}},
  };
  for (const auto& c : cases) {
    Presser presser{keymap, {}, {}};
    for (const auto& step : c.steps) {
      const KeyResolution r = presser.press(typed(Key::M, U'm'), step.time, step.focused);
      EXPECT_EQ(id_of(r), step.expected) << c.what << " at " << step.time;
      EXPECT_EQ(r.kind, step.kind) << c.what << " at " << step.time;
      EXPECT_TRUE(r.exact);
    }
  }
}

TEST(KeyPress, DoublePressWithoutBindingIsNeverConsumed) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  Presser presser{keymap, {}, {}};
  for (const double time : {1.0, 1.1, 1.2}) {
    EXPECT_EQ(id_of(presser.press(typed(Key::P, U'p'), time)), "tool.pencil");
    ASSERT_TRUE(presser.last);
    EXPECT_FALSE(presser.last->consumed);
    EXPECT_EQ(presser.last->time, time);
  }
  // An event without chords leaves the record alone; so does a press without tracking.
  presser.press(KeyEvent{}, 5.0);
  EXPECT_EQ(presser.last->time, 1.2);
  const ScopeContext scope;
  resolve_key_press(presser.last, {}, keymap, typed(Key::M, U'm'), scope, {}, 6.0, false,
                    kEverything);
  EXPECT_EQ(presser.last->time, 1.2);
  EXPECT_EQ(presser.last->chord, chord_of("P"));
}

TEST(KeyPress, BackspaceStandsInForDeleteUnlessStrict) {
  Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  Presser presser{keymap, {}, {}};
  const KeyResolution r = presser.press(with(Key::Backspace), 1.0);
  EXPECT_EQ(id_of(r), "edit.delete");
  EXPECT_EQ(r.chord, chord_of("Delete"));
  EXPECT_FALSE(r.exact);
  keymap.strict_delete = true;
  EXPECT_EQ(id_of(presser.press(with(Key::Backspace), 3.0)), "");
  EXPECT_EQ(id_of(presser.press(with(Key::Delete), 5.0)), "edit.delete");
}

TEST(KeyPress, CandidateOrder) {
  const KeyboardLayout layout;
  // Shift held on a key whose character did not need it: Shift+Plus is tried first.
  KeyEvent plus = typed(Key::Plus, U'+');
  plus.physical_key = std::nullopt;
  plus.shift = true;
  plus.cmd = true;
  const auto candidates = key_event_candidates(layout, false, plus);
  ASSERT_TRUE(candidates);
  EXPECT_EQ(candidates->primary, chord_of("Cmd++"));
  EXPECT_EQ(std::vector<Chord>(candidates->chords.begin(), candidates->chords.end()),
            (std::vector<Chord>{chord_of("Cmd+Shift++"), chord_of("Cmd++"), chord_of("Cmd+Shift+="),
                                chord_of("Cmd+=")}));
  // Backspace and Delete stand-ins come after every other candidate.
  const auto erase = key_event_candidates(layout, false, with(Key::Backspace, true));
  EXPECT_EQ(std::vector<Chord>(erase->chords.begin(), erase->chords.end()),
            (std::vector<Chord>{chord_of("Cmd+Backspace"), chord_of("Cmd+Delete")}));
  EXPECT_EQ(key_event_candidates(layout, false, KeyEvent{}), std::nullopt);

  // The fixture binds Cmd+=: the US plus key reaches it through a later candidate.
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  KeyEvent us_plus = typed(Key::Plus, U'+');
  us_plus.physical_key = Key::Equals;
  us_plus.cmd = true;
  us_plus.shift = true;
  const KeyResolution r = Presser{keymap, {}, {}}.press(us_plus, 1.0);
  EXPECT_EQ(id_of(r), "zoom.plus");
  EXPECT_EQ(r.chord, chord_of("Cmd+="));
  EXPECT_FALSE(r.exact);
}

TEST(KeyPress, AltFallbackReachesCommandsThatAcceptAlt) {
  Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  keymap.commands[kZoomIn].extra_alt = true;
  Presser presser{keymap, {}, {}};
  const KeyResolution pencil = presser.press(with(Key::P, false, true), 1.0);
  EXPECT_EQ(id_of(pencil), "tool.pencil");
  EXPECT_TRUE(pencil.alt_held);
  EXPECT_TRUE(pencil.exact);
  EXPECT_EQ(pencil.chord, chord_of("Alt+P"));
  // Without the flag nothing runs; tied commands never count.
  EXPECT_EQ(id_of(presser.press(with(Key::A, false, true), 3.0)), "");
  EXPECT_EQ(id_of(presser.press(with(Key::Z, false, true), 5.0)), "");
  // A direct binding wins over the fallback.
  EXPECT_FALSE(presser.press(with(Key::Q, false, true), 7.0).alt_held);
  EXPECT_EQ(id_of(presser.press(with(Key::Q, false, true), 9.0)), "view.quick");
}

TEST(KeyPress, AltFallbackInATextField) {
  struct Case {
    KeyPlatform platform;
    std::uint8_t policy;
    const char* bound;
    KeyEvent event;
    const char* expected;
  };
  const Case cases[] = {
      // A text-editing chord never falls back, whatever the policy.
      {KeyPlatform::Mac, 0, "Left", with(Key::Left, false, true), ""},
      // Off the Mac Alt+Left is no editing chord, but policy 1 wants Cmd, Ctrl or a function key.
      {KeyPlatform::Linux, 1, "Left", with(Key::Left, false, true), ""},
      {KeyPlatform::Linux, 0, "Left", with(Key::Left, false, true), "nudge"},
      {KeyPlatform::Linux, 1, "F3", with(Key::F3, false, true), "nudge"},
      {KeyPlatform::Linux, 1, "Cmd+J", with(Key::J, true, true), "nudge"},
      {KeyPlatform::Linux, 2, "F3", with(Key::F3, false, true), ""},
  };
  for (const auto& c : cases) {
    Keymap keymap = keymap_build({entry("nudge", "Application", {c.bound}, std::nullopt, true)}, {},
                                 c.platform);
    keymap.text_entry_policy = c.policy;
    const ScopeContext scope{{}, std::nullopt, true};
    LastPress last;
    const KeyResolution r =
        resolve_key_press(last, {}, keymap, c.event, scope, {}, 1.0, true, kEverything);
    EXPECT_EQ(id_of(r), c.expected) << c.bound << " policy " << int{c.policy};
  }
}

TEST(KeyPress, TiedCommandsComeBackAsAlternatives) {
  const Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  const KeyResolution r = Presser{keymap, {}, {}}.press(typed(Key::Z, U'z'), 1.0);
  EXPECT_EQ(id_of(r), "zoom.in");
  ASSERT_EQ(r.alternatives.size(), 2u);
  EXPECT_EQ(r.alternatives[1].id, "zoom.fit");
  Presser single{keymap, {}, {}};
  EXPECT_TRUE(single.press(typed(Key::P, U'p'), 1.0).alternatives.empty());
}

TEST(KeyPress, HoldsIgnoreAvailability) {
  Keymap keymap = fixture_keymap(KeyPlatform::Linux);
  const KeyboardLayout layout;
  EXPECT_EQ(id_of(resolve_key_hold(keymap, layout, {}, typed(Key::H, U'h'))), "");
  keymap.hold_enabled = true;
  keymap_reindex(keymap);
  const KeyResolution held = resolve_key_hold(keymap, layout, {}, typed(Key::H, U'h'));
  EXPECT_EQ(id_of(held), "view.scroll");
  EXPECT_EQ(held.kind, ShortcutKind::Hold);
  // A press of the same key asks the availability test, which may refuse.
  LastPress last;
  const AvailabilityTest refuse = [](const CommandRef&, ScopeLevel) { return false; };
  EXPECT_EQ(id_of(resolve_key_press(last, layout, keymap, typed(Key::P, U'p'), {}, {}, 1.0, true,
                                    refuse)),
            "");
}

}  // namespace
