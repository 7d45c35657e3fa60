#include <gtest/gtest.h>

#include "tessaphon/ui_contract/runtime/focus_steps.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

// A window whose pass registers a trapping scope with two stops and a row of two more, then
// serves Tab and arrow presses.
struct Window {
  gui::Context ctx;
  std::optional<std::uint64_t> pass(std::vector<gui::Event> events = {}) {
    gui::RawInput input;
    input.events = std::move(events);
    ctx.run(input, [](gui::Context& c) {
      pass_state_begin(c);
      FocusRecord& record = current_focus_record(c);
      FocusScope window;
      window.id = 1;
      window.traps = 1;
      focus_scope_open(record, window);
      NavNode row;
      row.id = 50;
      row.orientation = 1;
      record.now.nav_index[50] = row;
      for (std::uint64_t id = 1; id <= 4; ++id) {
        FocusStop stop;
        stop.id = id;
        stop.owner = id;
        stop.tab_stop = 1;
        stop.node = id >= 3 ? 50 : 0;
        apply_item_actions(c, focus_stop_register(record, stop));
      }
      focus_scope_close(record);
      focus_tab_step(c);
      focus_key_step(c);
    });
    const auto focused = ctx.focus().focused;
    return focused ? std::optional(focused->value) : std::nullopt;
  }
};

gui::Event press(gui::Key key, bool shift = false) {
  gui::Modifiers mods;
  mods.shift = shift;
  return gui::KeyEvent{key, true, false, mods, std::nullopt};
}

TEST(FocusSteps, TabAndArrowsMoveTheToolkitsFocusThroughTheRegisteredStops) {
  Window w;
  EXPECT_EQ(w.pass(), std::nullopt);
  EXPECT_EQ(w.pass({press(gui::Key::Tab)}), 1u);
  EXPECT_EQ(w.pass({press(gui::Key::Tab)}), 2u);
  EXPECT_EQ(w.pass({press(gui::Key::Tab)}), 3u);  // the row counts once, at its entry
  EXPECT_EQ(w.pass({press(gui::Key::ArrowRight)}), 4u);
  EXPECT_EQ(w.pass({press(gui::Key::Tab)}), 1u);  // wraps inside the trapping scope
  EXPECT_EQ(w.pass({press(gui::Key::Tab, true)}), 3u);
  EXPECT_TRUE(w.ctx.focus().filter.horizontal_arrows);  // the row keeps its arrows
}

TEST(FocusSteps, RequestsWhileMeasuringAreDropped) {
  Window w;
  w.pass();
  w.ctx.run(gui::RawInput{}, [](gui::Context& c) {
    pass_state_of(c).measure_depth = 1;
    focus_request_apply(c, std::uint64_t{2});
    widget_focus_give(c, 2, false);
    pass_state_of(c).measure_depth = 0;
  });
  EXPECT_EQ(w.ctx.focus().focused, std::nullopt);
  w.ctx.run(gui::RawInput{}, [](gui::Context& c) { focus_request_apply(c, std::uint64_t{2}); });
  EXPECT_EQ(w.ctx.focus().focused, gui::Id{2});
}

TEST(FocusSteps, FocusInsideAScopeAndTheFocusedStopTakenOnce) {
  Window w;
  w.pass();
  w.pass({press(gui::Key::Tab)});
  std::uint8_t inside = 0, outside = 0, nothing = 0;
  std::optional<StopAddress> first, second;
  w.ctx.run(gui::RawInput{}, [&](gui::Context& c) {
    inside = focus_step_kind8(c, 1);
    outside = focus_step_kind8(c, 99);
    first = focused_take_for(c, 1);
    second = focused_take_for(c, 1);
  });
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(first.has_value());
  EXPECT_FALSE(second.has_value());
  gui::Context empty;
  empty.run(gui::RawInput{}, [&](gui::Context& c) { nothing = focus_within_or_remembered(c, 1); });
  EXPECT_EQ(nothing, 2);
}

}  // namespace
