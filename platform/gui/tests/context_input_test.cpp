#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaphon/gui/context.hpp"

namespace {

using namespace tessaphon::gui;

KeyEvent key(Key k, bool pressed, Modifiers m = {}) {
  return KeyEvent{k, pressed, false, m, std::nullopt};
}

PointerButtonEvent button(Vec2 at, PointerButton b, bool pressed, Modifiers m = {}) {
  return PointerButtonEvent{at, b, pressed, m};
}

RawInput input_with(std::vector<Event> events, double time = 1.0, Modifiers modifiers = {}) {
  RawInput input;
  input.viewport().inner_rect = Rect{{0, 0}, {200, 100}};
  input.time = time;
  input.modifiers = modifiers;
  input.events = std::move(events);
  return input;
}

// Runs one pass of the main window and gives `query` the context inside it.
template <typename Q>
auto in_pass(Context& ctx, RawInput input, Q query) {
  decltype(query(ctx)) result{};
  ctx.run(std::move(input), [&](Context& c) { result = query(c); });
  return result;
}

TEST(ContextQueries, BeforeAnyInputThePointerIsUnknownAndNothingIsHit) {
  Context ctx;
  EXPECT_EQ(ctx.pointer_pos(), std::nullopt);
  EXPECT_EQ(ctx.press_origin_if_down(), std::nullopt);
  EXPECT_FALSE(ctx.any_button_down());
  EXPECT_FALSE(ctx.clicked(PointerButton::Primary));
  EXPECT_FALSE(ctx.pointer_activity());
  EXPECT_EQ(ctx.hit_ids(), (HitIds{0, 0}));
  EXPECT_EQ(ctx.pixels_per_point(), 1.0f);
  EXPECT_EQ(ctx.widget_rect(id_from_str("none")), std::nullopt);
}

TEST(ContextQueries, PointerQueriesOfOnePass) {
  const Vec2 at{10, 20};
  const Modifiers shift{.shift = true};
  const Modifiers ctrl{.ctrl = true, .command = true};
  struct Case {
    const char* name;
    std::vector<Event> events;
    bool primary_clicked;
    bool secondary_clicked;
    std::optional<Vec2> origin_if_primary_pressed;
    bool any_down;
    Modifiers press_modifiers;
  };
  const Case cases[] = {
      {"secondary click",
       {button(at, PointerButton::Secondary, true), button(at, PointerButton::Secondary, false)},
       false, true, std::nullopt, false, {.alt = true}},
      {"primary press held", {button(at, PointerButton::Primary, true, shift)}, false, false, at,
       true, shift},
      {"two presses, the first decides",
       {button(at, PointerButton::Primary, true, shift),
        button(at, PointerButton::Primary, false),
        button(at, PointerButton::Primary, true, ctrl)},
       true, false, at, true, shift},
      {"a move only", {PointerMovedEvent{at}}, false, false, std::nullopt, false, {.alt = true}},
  };
  for (const Case& c : cases) {
    Context ctx;
    struct Seen {
      bool primary = false, secondary = false, any = false, activity = false;
      std::optional<Vec2> origin, pos;
      Modifiers mods;
    };
    const Seen seen = in_pass(ctx, input_with(c.events, 1.0, {.alt = true}), [&](Context& q) {
      return Seen{q.clicked(PointerButton::Primary),
                  q.clicked(PointerButton::Secondary),
                  q.any_button_down(),
                  q.pointer_activity(),
                  q.press_origin_if_primary_pressed(),
                  q.pointer_pos(),
                  q.press_modifiers_at(at)};
    });
    EXPECT_EQ(seen.primary, c.primary_clicked) << c.name;
    EXPECT_EQ(seen.secondary, c.secondary_clicked) << c.name;
    EXPECT_EQ(seen.any, c.any_down) << c.name;
    EXPECT_TRUE(seen.activity) << c.name;
    EXPECT_EQ(seen.origin, c.origin_if_primary_pressed) << c.name;
    EXPECT_EQ(seen.pos, at) << c.name;
    EXPECT_EQ(seen.mods, c.press_modifiers) << c.name;
  }
}

TEST(ContextQueries, ClicksFollowTheDefaultLimits) {
  const Vec2 at{10, 10};
  struct Case {
    const char* name;
    double release_after;
    Vec2 moved_to;
    bool clicked;
  };
  const Case cases[] = {
      {"quick and still", 0.1, at, true},
      {"moved exactly the limit", 0.1, {16, 10}, true},
      {"moved beyond the limit", 0.1, {16.5f, 10}, false},
      {"held for the longest click", 0.8, at, true},
      {"held longer", 0.85, at, false},
  };
  for (const Case& c : cases) {
    Context ctx;
    ctx.run(input_with({button(at, PointerButton::Primary, true)}, 1.0), [](Context&) {});
    const bool clicked = in_pass(
        ctx,
        input_with({PointerMovedEvent{c.moved_to},
                    button(c.moved_to, PointerButton::Primary, false)},
                   1.0 + c.release_after),
        [](Context& q) { return q.clicked(PointerButton::Primary); });
    EXPECT_EQ(clicked, c.clicked) << c.name;
  }
}

TEST(ContextQueries, TwoClicksWithinTheDelayMakeADoubleClick) {
  const Vec2 at{5, 5};
  const auto click = [&](double t) {
    return input_with({button(at, PointerButton::Primary, true),
                       button(at, PointerButton::Primary, false)},
                      t);
  };
  struct Case {
    double second_at;
    bool doubled;
  };
  for (const Case c : {Case{1.25, true}, Case{1.35, false}}) {
    Context ctx;
    ctx.run(click(1.0), [](Context&) {});
    const bool doubled = in_pass(ctx, click(c.second_at),
                                 [](Context& q) { return q.double_clicked(PointerButton::Primary); });
    EXPECT_EQ(doubled, c.doubled) << c.second_at;
  }
}

TEST(ContextQueries, EditModifiersByPlatform) {
  struct Case {
    Modifiers held;
    bool ctrl_is_primary;
    std::array<std::uint8_t, 4> word;
  };
  const Case cases[] = {
      {{.ctrl = true, .command = true}, true, {1, 0, 0, 0}},
      {{.ctrl = true}, false, {0, 1, 0, 0}},
      {{.mac_cmd = true}, false, {1, 0, 0, 0}},
      {{.alt = true, .shift = true}, true, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    Context ctx;
    const auto word = in_pass(ctx, input_with({}, 1.0, c.held),
                              [&](Context& q) { return q.edit_modifiers(c.ctrl_is_primary); });
    EXPECT_EQ(word, c.word);
  }
}

TEST(ContextQueries, TheHitTestUsesThePreviousPassWidgetsTopmostFirst) {
  Context ctx;
  const Id below = id_from_str("below");
  const Id above = id_from_str("above");
  ctx.run(input_with({}), [&](Context& c) {
    c.register_widget({below, {{0, 0}, {50, 50}}, {{0, 0}, {50, 50}}, {true, true, false}, true});
    c.register_widget({above, {{0, 0}, {20, 20}}, {{0, 0}, {20, 20}}, {true, false, false}, true});
  });
  const HitIds hit = in_pass(ctx, input_with({PointerMovedEvent{{10, 10}}}),
                             [](Context& q) { return q.hit_ids(); });
  EXPECT_EQ(hit, (HitIds{above.value, below.value}));
  const HitIds outside = in_pass(ctx, input_with({PointerMovedEvent{{60, 10}}}),
                                 [](Context& q) { return q.hit_ids(); });
  EXPECT_EQ(outside, (HitIds{0, 0}));
}

TEST(ContextConsumable, TabPressesAreTakenAndTheirDirectionReported) {
  const Modifiers shift{.shift = true};
  const Modifiers ctrl{.ctrl = true, .command = true};
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::uint8_t direction;
    std::vector<Event> left;
  };
  const Case cases[] = {
      {"forward then backward",
       {key(Key::Tab, true), TextEvent{"x"}, key(Key::Tab, true, shift)},
       1,
       {TextEvent{"x"}}},
      {"backward first", {key(Key::Tab, true, shift), key(Key::Tab, true)}, 0, {}},
      {"ctrl tab stays", {key(Key::Tab, true, ctrl)}, 2, {key(Key::Tab, true, ctrl)}},
      {"a release stays", {key(Key::Tab, false)}, 2, {key(Key::Tab, false)}},
      {"nothing", {}, 2, {}},
  };
  for (const Case& c : cases) {
    Context ctx;
    std::uint8_t direction = 9;
    std::vector<Event> left;
    ctx.run(input_with(c.events), [&](Context& q) {
      direction = q.take_tab(kRootViewport);
      left = q.input_state(kRootViewport).events;
    });
    EXPECT_EQ(direction, c.direction) << c.name;
    EXPECT_EQ(left, c.left) << c.name;
  }
}

TEST(ContextConsumable, TypedTextIsCutBeforeTheFirstCharacterOfTheSet) {
  Context ctx;
  const char32_t newline[] = {U'\n'};
  const char32_t accent[] = {U'\u00e9'};
  ctx.run(input_with({TextEvent{"ab\ncd"}, TextEvent{"x\n"}, TextEvent{"\n"},
                      TextEvent{"caf\u00e9s"}}),
          [&](Context& q) {
            EXPECT_TRUE(q.cut_text_at(kRootViewport, newline));
            EXPECT_TRUE(q.cut_text_at(kRootViewport, newline));
            EXPECT_TRUE(q.cut_text_at(kRootViewport, newline));
            EXPECT_FALSE(q.cut_text_at(kRootViewport, newline));
            EXPECT_TRUE(q.cut_text_at(kRootViewport, accent));
            EXPECT_EQ(q.input_state(kRootViewport).events,
                      (std::vector<Event>{TextEvent{"ab"}, TextEvent{"x"}, TextEvent{"caf"}}));
            // The raw list keeps what arrived.
            EXPECT_EQ(q.input_state(kRootViewport).raw_events.size(), 4u);
          });
}

TEST(ContextConsumable, KeyQueries) {
  const Modifiers shift{.shift = true};
  struct Case {
    std::vector<Event> events;
    Modifiers held;
    bool vertical, horizontal, enter;
  };
  const Case cases[] = {
      {{key(Key::PageDown, true)}, {}, true, false, false},
      {{key(Key::ArrowLeft, true)}, {}, false, true, false},
      {{key(Key::ArrowLeft, true, shift)}, shift, false, false, false},
      {{key(Key::Enter, true)}, {}, false, false, true},
      {{key(Key::Enter, false), key(Key::ArrowUp, false)}, {}, false, false, false},
  };
  for (const Case& c : cases) {
    Context ctx;
    ctx.run(input_with(c.events, 1.0, c.held), [&](Context& q) {
      EXPECT_EQ(q.vertical_key_pressed(), c.vertical);
      EXPECT_EQ(q.horizontal_arrow_pressed(), c.horizontal);
      EXPECT_EQ(q.enter_pressed(), c.enter);
    });
  }
}

TEST(ContextInjected, InjectedRunsAreFoundAndDrainedKeepingRealEvents) {
  const Modifiers shift{.shift = true};
  const KeyEvent press = key(Key::A, true, shift);
  KeyEvent press_repeated = press;
  press_repeated.repeat = true;
  const std::vector<Event> injected{press, key(Key::A, false, shift)};
  struct Case {
    const char* name;
    std::vector<Event> window;
    std::size_t index;
    bool present;
    std::vector<Event> after_drain;
  };
  const Case cases[] = {
      {"repeat mark aside",
       {TextEvent{"r"}, press_repeated, key(Key::A, false, shift), TextEvent{"late"}},
       1,
       true,
       {TextEvent{"r"}, TextEvent{"late"}}},
      {"too short", {TextEvent{"r"}, press}, 1, false, {TextEvent{"r"}, press}},
      {"one modifier differs",
       {press, key(Key::A, false)},
       0,
       false,
       {press, key(Key::A, false)}},
      {"index past the end", {press}, 3, false, {press}},
  };
  for (const Case& c : cases) {
    Context ctx;
    ctx.run(input_with(c.window), [&](Context& q) {
      EXPECT_EQ(q.injected_events_present(injected, c.index), c.present) << c.name;
      EXPECT_EQ(q.drain_injected_events(kRootViewport, injected, c.index), c.present) << c.name;
      EXPECT_EQ(q.input_state(kRootViewport).events, c.after_drain) << c.name;
      EXPECT_TRUE(q.injected_events_present({}, 0)) << c.name;
    });
  }
}

TEST(ContextInjected, KeysPointerAndWholeStateAreReplaced) {
  Context ctx;
  const Vec2 at{3, 4};
  ctx.run(input_with({key(Key::B, true), button(at, PointerButton::Primary, true),
                      TextEvent{"keep"}, TextEvent{"drop"}}),
          [&](Context& q) {
            const InputState before = q.input_state(kRootViewport);
            EXPECT_TRUE(q.key_down(Key::B));
            q.replace_keys_down(kRootViewport, {});
            EXPECT_FALSE(q.key_down(Key::B));
            q.reset_pointer(kRootViewport);
            EXPECT_FALSE(q.any_button_down());
            EXPECT_EQ(q.pointer_pos(), std::nullopt);
            EXPECT_EQ(q.input_state(kRootViewport).pointer.history.size(), 0u);
            std::vector<std::string> removed;
            q.retain_events(kRootViewport, [&](Event& e) {
              const auto* t = std::get_if<TextEvent>(&e);
              if (t == nullptr || t->text != "drop") return false;
              removed.push_back(t->text);
              return true;
            });
            EXPECT_EQ(removed, std::vector<std::string>{"drop"});
            EXPECT_EQ(q.input_state(kRootViewport).events.size(), 3u);
            q.replace_input_state(kRootViewport, before);
            EXPECT_EQ(q.input_state(kRootViewport), before);
          });
}

}  // namespace
