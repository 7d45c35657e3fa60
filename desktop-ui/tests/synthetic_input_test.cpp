#include "tessaphon/desktop_ui/synthetic_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace tessaphon;
using namespace tessaphon::gui;
using desktop_ui::SyntheticInput;

PointerButtonEvent press(Vec2 at, PointerButton b = PointerButton::Primary) {
  return PointerButtonEvent{at, b, true, {}};
}
PointerButtonEvent release(Vec2 at, PointerButton b = PointerButton::Primary) {
  return PointerButtonEvent{at, b, false, {}};
}
KeyEvent key(Key k, bool pressed) {
  return KeyEvent{k, pressed, false, {}, std::nullopt};
}

// Passes of one window with the hook and the UI steps around them, as the application runs them.
struct Window {
  Context ctx;
  SyntheticInput synthetic;
  double time = 0.0;
  std::size_t confirmed = 0;

  struct Pass {
    std::vector<Event> events;  // what the pass's UI saw
    bool delivered = false;
    bool any_button_down = false;
  };

  Pass pass(std::vector<Event> real = {}) {
    RawInput raw;
    raw.viewport().inner_rect = Rect{{0, 0}, {400, 300}};
    raw.time = (time += 1.0 / 60.0);
    raw.events = std::move(real);
    return pass_raw(raw);
  }

  Pass pass_raw(RawInput& raw) {
    desktop_ui::inject_synthetic_input(synthetic, ctx, raw);
    Pass seen;
    ctx.run(raw, [&](Context& c) {
      seen.delivered = desktop_ui::synthetic_input_pass_begins(synthetic, c);
      seen.events = c.input_state(c.viewport_id()).events;
      seen.any_button_down = c.any_button_down();
      confirmed += desktop_ui::synthetic_input_pass_ends(synthetic, c, seen.delivered);
    });
    return seen;
  }
};

TEST(SyntheticInput, ADoubleClickTakesFivePassesEachButtonPrecededByAMove) {
  Window w;
  const Vec2 at{30, 40};
  const PointerButton b = PointerButton::Secondary;
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(
      w.synthetic, {PointerMovedEvent{at}, press(at, b), release(at, b), press(at, b),
                    release(at, b)}));
  // Every pointer event of a batch comes after a move to its position.
  const std::vector<std::vector<Event>> expected = {
      {PointerMovedEvent{at}, PointerMovedEvent{at}},
      {PointerMovedEvent{at}, press(at, b)},
      {PointerMovedEvent{at}, release(at, b)},
      {PointerMovedEvent{at}, press(at, b)},
      {PointerMovedEvent{at}, release(at, b)},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto seen = w.pass();
    EXPECT_TRUE(seen.delivered) << i;
    EXPECT_EQ(seen.events, expected[i]) << i;
    EXPECT_EQ(w.confirmed, i + 1);
  }
  EXPECT_FALSE(desktop_ui::synthetic_input_busy(w.synthetic));
  EXPECT_TRUE(w.ctx.double_clicked(b));
  EXPECT_FALSE(w.synthetic.button_held);
}

TEST(SyntheticInput, AKeyStrokeTravelsInOnePassTwoPressesInTwo) {
  Window w;
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(
      w.synthetic, {key(Key::A, true), key(Key::A, false), key(Key::B, true), key(Key::C, true)}));
  EXPECT_EQ(w.pass().events, (std::vector<Event>{key(Key::A, true), key(Key::A, false)}));
  EXPECT_EQ(w.pass().events, (std::vector<Event>{key(Key::B, true)}));
  EXPECT_EQ(w.pass().events, (std::vector<Event>{key(Key::C, true)}));
  EXPECT_EQ(w.confirmed, 4u);
  // Injected keys reach the pass as events, but the held keys stay the real keyboard's.
  EXPECT_FALSE(w.ctx.input_state(kRootViewport).keys_down.contains(Key::B));
}

TEST(SyntheticInput, TheRealPointerIsQuietDuringScriptedInputAndFivePassesAfter) {
  Window w;
  const Vec2 from{10, 10};
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(
      w.synthetic, {PointerMovedEvent{from}, press(from), PointerMovedEvent{{50, 50}},
                    release({50, 50})}));
  const Event real_move = PointerMovedEvent{{200, 200}};
  const Event real_key = key(Key::X, true);
  for (int i = 0; i < 4; ++i) {
    const auto seen = w.pass({real_move, real_key});
    EXPECT_EQ(std::ranges::count(seen.events, real_move), 0) << i;
    EXPECT_EQ(std::ranges::count(seen.events, real_key), 1) << i;
  }
  EXPECT_EQ(w.confirmed, 4u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(std::ranges::count(w.pass({real_move}).events, real_move), 0) << i;
  }
  EXPECT_EQ(std::ranges::count(w.pass({real_move}).events, real_move), 1);
}

TEST(SyntheticInput, ARawInputHandedInAgainIsNotDuplicated) {
  Window w;
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(w.synthetic, {TextEvent{"t"}}));
  RawInput raw;
  raw.events = {key(Key::Q, true)};
  desktop_ui::inject_synthetic_input(w.synthetic, w.ctx, raw);
  ASSERT_EQ(raw.events, (std::vector<Event>{key(Key::Q, true), TextEvent{"t"}}));
  // The windowing layer hands the same input in again, with a real event after it.
  raw.events.push_back(key(Key::R, true));
  const auto seen = w.pass_raw(raw);
  EXPECT_EQ(seen.events,
            (std::vector<Event>{key(Key::Q, true), key(Key::R, true), TextEvent{"t"}}));
  EXPECT_TRUE(seen.delivered);
}

TEST(SyntheticInput, AStaleInjectionElsewhereIsRemovedNearestTheEnd) {
  Window w;
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(w.synthetic, {TextEvent{"t"}}));
  RawInput raw;
  desktop_ui::inject_synthetic_input(w.synthetic, w.ctx, raw);
  raw.events = {TextEvent{"t"}, key(Key::Q, true), TextEvent{"t"}, key(Key::R, true)};
  w.synthetic.injected_at = 1;  // not where it now sits
  const auto seen = w.pass_raw(raw);
  EXPECT_EQ(seen.events, (std::vector<Event>{TextEvent{"t"}, key(Key::Q, true), key(Key::R, true),
                                             TextEvent{"t"}}));
}

TEST(SyntheticInput, AnAbandonedDragResetsThePointerBeforeTheNextPass) {
  Window w;
  const Vec2 at{5, 5};
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(w.synthetic, {press(at), release(at)}));
  EXPECT_TRUE(w.pass().any_button_down);
  EXPECT_TRUE(w.synthetic.button_held);
  desktop_ui::abandon_synthetic_input(w.synthetic);
  EXPECT_FALSE(desktop_ui::synthetic_input_busy(w.synthetic));
  const auto seen = w.pass();
  EXPECT_FALSE(seen.any_button_down);
  EXPECT_EQ(w.ctx.pointer_pos(), std::nullopt);
  EXPECT_EQ(w.confirmed, 1u);
}

TEST(SyntheticInput, AnAbandonedKeyBatchIsTakenOutOfThePass) {
  Window w;
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(w.synthetic, {TextEvent{"late"}}));
  RawInput raw;
  desktop_ui::inject_synthetic_input(w.synthetic, w.ctx, raw);
  // The request expires between the hook and the UI step of the same pass.
  desktop_ui::abandon_synthetic_input(w.synthetic);
  EXPECT_TRUE(w.synthetic.keyboard_batch_abandoned);
  bool delivered = true;
  std::vector<Event> seen;
  w.ctx.run(raw, [&](Context& c) {
    delivered = desktop_ui::synthetic_input_pass_begins(w.synthetic, c);
    seen = c.input_state(kRootViewport).events;
  });
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(seen.empty());
}

TEST(SyntheticInput, AQueueThatWouldOverflowIsRefusedAndKeepsWhatWaits) {
  SyntheticInput input;
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(
      input, std::vector<Event>(4000, PointerMovedEvent{{1, 1}})));
  const auto refused =
      desktop_ui::queue_synthetic_events(input, std::vector<Event>(97, TextEvent{"x"}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "synthetic input queue full: at most 4096 events may wait");
  EXPECT_EQ(input.pending.size(), 4000u);
  EXPECT_TRUE(desktop_ui::queue_synthetic_events(
      input, std::vector<Event>(96, TextEvent{"x"})));
  EXPECT_EQ(input.pending.size(), 4096u);
}

}  // namespace
