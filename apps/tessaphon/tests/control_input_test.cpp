#include "control_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/ui_contract/key_intents.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::gui;
using app::ControlRequest;
using nlohmann::json;
using std::chrono::milliseconds;

constexpr Modifiers kNone{};

std::vector<Event> events_of(const std::string& method, const json& params) {
  const auto scripted =
      app::scripted_input_for(method, params, app::read_common_params(params));
  if (!scripted || !*scripted) return {};
  return (*scripted)->events;
}

TEST(ControlInputEvents, EachMethodMakesItsEventsInOrder) {
  const Vec2 at{10, 20};
  const auto press = [](Vec2 p, PointerButton b, Modifiers m = {}) {
    return Event{PointerButtonEvent{p, b, true, m}};
  };
  const auto release = [](Vec2 p, PointerButton b, Modifiers m = {}) {
    return Event{PointerButtonEvent{p, b, false, m}};
  };
  const PointerButton primary = PointerButton::Primary;
  const PointerButton secondary = PointerButton::Secondary;
  const Modifiers cmd{.ctrl = true, .command = true};
  const auto wheel = [](Vec2 d, WheelUnit u, WheelPhase p) {
    return Event{MouseWheelEvent{d, kNone, u, p}};
  };
  struct Case {
    const char* method;
    json params;
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"ui.move", {{"x", 10}, {"y", 20}}, {PointerMovedEvent{at}}},
      {"ui.click",
       {{"x", 10}, {"y", 20}, {"count", 2}, {"button", "right"}},
       {PointerMovedEvent{at}, press(at, secondary), release(at, secondary),
        press(at, secondary), release(at, secondary)}},
      {"ui.click",
       {{"x", 10}, {"y", 20}, {"count", 9}, {"cmd", true}, {"alt", 1}},
       {PointerMovedEvent{at}, press(at, primary, cmd), release(at, primary, cmd),
        press(at, primary, cmd), release(at, primary, cmd), press(at, primary, cmd),
        release(at, primary, cmd)}},
      {"ui.drag",
       {{"x", 10}, {"y", 20}, {"to_x", 30}, {"to_y", 40}, {"steps", 0}},
       {PointerMovedEvent{at}, press(at, primary), PointerMovedEvent{{30, 40}},
        release({30, 40}, primary)}},
      {"ui.drag",
       {{"x", 0}, {"y", 0}, {"to_x", 30}, {"to_y", -30}, {"steps", 3}},
       {PointerMovedEvent{{0, 0}}, press({0, 0}, primary), PointerMovedEvent{{10, -10}},
        PointerMovedEvent{{20, -20}}, PointerMovedEvent{{30, -30}},
        release({30, -30}, primary)}},
      {"ui.scroll",
       {{"unit", "line"}, {"dy", -4}, {"steps", 2}},
       {PointerMovedEvent{{0, 0}}, wheel({0, -2}, WheelUnit::Line, WheelPhase::None),
        wheel({0, -2}, WheelUnit::Line, WheelPhase::None)}},
      {"ui.scroll",
       {{"dx", 1e9}, {"steps", 1}},
       {PointerMovedEvent{{0, 0}}, wheel({0, 0}, WheelUnit::Point, WheelPhase::Start),
        wheel({100000, 0}, WheelUnit::Point, WheelPhase::Move),
        wheel({0, 0}, WheelUnit::Point, WheelPhase::End)}},
      {"ui.zoom",
       {{"factor", 4}, {"steps", 2}},
       {PointerMovedEvent{{0, 0}}, ZoomEvent{2.0f}, ZoomEvent{2.0f}}},
      {"ui.zoom", {{"factor", 1e6}, {"steps", 1}}, {PointerMovedEvent{{0, 0}}, ZoomEvent{1000.0f}}},
      {"ui.text", {{"text", "h\u00e9"}}, {TextEvent{"h\u00e9"}}},
      {"ui.text", {{"text", 5}}, {TextEvent{""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(events_of(c.method, c.params), c.events) << c.params;
  EXPECT_FALSE(app::scripted_input_for("ui.key", json::object(), {}).has_value());
}

TEST(ControlInputEvents, ScrollReportsItsSourceAndBadParametersAreRefused) {
  const auto result = [](const char* method, const json& params) {
    auto scripted = app::scripted_input_for(method, params, app::read_common_params(params));
    return *scripted ? (*scripted)->result : json((*scripted).error());
  };
  EXPECT_EQ(result("ui.scroll", {{"unit", "line"}}), (json{{"source", "wheel"}}));
  EXPECT_EQ(result("ui.scroll", {{"unit", "LINE"}}), (json{{"source", "trackpad"}}));
  const json zoom_refusal = "ui.zoom needs a positive factor (> 1 zooms in)";
  for (const json& params : {json{{"factor", 0}}, json{{"factor", -2}}, json{{"factor", "2"}},
                             json::array({2})})
    EXPECT_EQ(result("ui.zoom", params), zoom_refusal) << params;
  EXPECT_EQ(result("ui.text", {{"text", std::string(65536, 'a')}}), json::object());
  EXPECT_EQ(result("ui.text", {{"text", std::string(65537, 'a')}}),
            "ui.text is limited to 65536 bytes");
}

TEST(ControlInputEvents, CoordinatesBeyondTheFloatRangeStopAtTheLargestFloat) {
  constexpr float kMax = std::numeric_limits<float>::max();
  const std::vector<Event> dragged =
      events_of("ui.drag", {{"x", -1e300}, {"y", 0}, {"to_x", 1e300}, {"to_y", 0}, {"steps", 2}});
  ASSERT_EQ(dragged.size(), 5u);
  const Vec2 start{-kMax, 0};
  const Vec2 middle{0, 0};  // halfway: finite, not NaN
  const Vec2 end{kMax, 0};
  EXPECT_EQ(dragged[0], Event(PointerMovedEvent{start}));
  EXPECT_EQ(dragged[2], Event(PointerMovedEvent{middle}));
  EXPECT_EQ(dragged[3], Event(PointerMovedEvent{end}));
  EXPECT_EQ(dragged[4], Event(PointerButtonEvent{end, PointerButton::Primary, false, {}}));
}

TEST(ControlInputEvents, KeyNamesAreTheToolkitsThenAliases) {
  struct Case {
    const char* name;
    std::optional<Key> key;
  };
  const Case cases[] = {{"Escape", Key::Escape}, {"ESC", Key::Escape}, {"Return", Key::Enter},
                        {"=", Key::Equals},      {"F5", Key::F5},      {"f5", std::nullopt},
                        {"nokey", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(app::control_key_by_name(c.name), c.key) << c.name;
}

// An application without window or audio; passes are run on a context by the test, the way the
// event loop runs them.
class ControlInput : public testing::Test {
 protected:
  ControlInput() {
    app_ = std::make_unique<app::App>(
        desktop_ui::new_app_state(engine::engine_new(tssn::Session{}), std::nullopt, {}),
        std::nullopt, app::Switch::Unset, app::Switch::Unset, app::Switch::Unset, nullptr);
    auto [sender, receiver] = app::make_control_queue(100);
    sender_.emplace(std::move(sender));
    app_->control.emplace(std::move(receiver));
    app_->waiters.now = [this] { return now_; };
  }

  app::ControlReplyReceiver queue(const std::string& method, json params) {
    auto [reply, receiver] = app::make_control_reply_channel();
    EXPECT_EQ(sender_->try_send(ControlRequest(method, std::move(params), std::move(reply))),
              app::ControlSendResult::Queued);
    return std::move(receiver);
  }

  // One frame: hook, then the pass with the logic and UI steps.
  void frame() {
    RawInput raw;
    raw.viewport().inner_rect = Rect{{0, 0}, {800, 600}};
    app_->raw_input_hook(ctx_, raw);
    ctx_.run(std::move(raw), [this](Context& c) {
      app_->logic(c);
      app_->ui(c);
    });
  }

  static std::optional<json> reply_of(app::ControlReplyReceiver& r) {
    return r.wait_for(milliseconds(0));
  }

  app::ControlClock::time_point now_{};
  Context ctx_;
  std::unique_ptr<app::App> app_;
  std::optional<app::ControlSender> sender_;
};

TEST_F(ControlInput, AClickIsAnsweredAfterItsLastEventReachedAPassAndHoldsBackLaterRequests) {
  auto clicked = queue("ui.click", {{"x", 4}, {"y", 4}, {"count", 2}});
  auto quit = queue("app.quit", json::object());
  // The first frame's logic queues the five events; the next five frames take one each.
  for (int i = 0; i < 5; ++i) {
    frame();
    EXPECT_FALSE(reply_of(clicked).has_value()) << i;
  }
  frame();
  EXPECT_EQ(reply_of(clicked), (json{{"ok", true}, {"result", json::object()}}));
  EXPECT_TRUE(ctx_.double_clicked(PointerButton::Primary));
  EXPECT_FALSE(reply_of(quit).has_value());
  EXPECT_FALSE(app_->state.quit_confirmed);
  frame();  // the request behind the click is served only now
  EXPECT_TRUE(app_->state.quit_confirmed);
  EXPECT_EQ(reply_of(quit), (json{{"ok", true}, {"result", json::object()}}));
}

TEST_F(ControlInput, AKeyIsAnsweredOnceThePassTookIt) {
  auto pressed = queue("ui.key", {{"key", "ESC"}, {"cmd", true}});
  frame();
  EXPECT_EQ(reply_of(pressed), (json{{"ok", true}, {"result", json::object()}}));
  auto unknown = queue("ui.key", {{"key", "Hyper"}});
  frame();
  EXPECT_EQ(reply_of(unknown), app::control_error("unknown key `Hyper`"));
}

TEST_F(ControlInput, InputNotDeliveredWithin15SecondsFailsAndIsThrownAway) {
  auto text = queue("ui.text", {{"text", "x"}});
  // The drain queues the request, but no pass takes it in (the window stopped drawing).
  app_->logic(ctx_);
  ASSERT_TRUE(app::control_input_waiting(*app_));
  now_ += std::chrono::milliseconds(14999);
  app::expire_control_waiters(*app_, ctx_);
  EXPECT_FALSE(reply_of(text).has_value());
  now_ += std::chrono::milliseconds(1);
  app::expire_control_waiters(*app_, ctx_);
  EXPECT_EQ(reply_of(text), app::control_error("synthetic input was not delivered"));
  EXPECT_FALSE(app::control_input_waiting(*app_));
  EXPECT_TRUE(app_->state.synthetic_input.pending.empty());
}

TEST_F(ControlInput, AnExpiredKeyNeverFiresLater) {
  auto key = queue("ui.key", {{"key", "Enter"}});
  app_->logic(ctx_);  // queued, but no pass takes the press
  EXPECT_FALSE(ui_contract::key_intents_consumed(ctx_));
  now_ += app::kControlInputWait;
  app::expire_control_waiters(*app_, ctx_);
  EXPECT_EQ(reply_of(key), app::control_error("synthetic input was not delivered"));
  EXPECT_TRUE(ui_contract::key_intents_consumed(ctx_));
  EXPECT_TRUE(ui_contract::take_key_intents(ctx_, kRootViewport).empty());
}

TEST_F(ControlInput, AnOverflowingRequestIsRefusedAtOnceAndTheQueueKeepsItsEvents) {
  ASSERT_TRUE(desktop_ui::queue_synthetic_events(
      app_->state.synthetic_input, std::vector<Event>(4090, PointerMovedEvent{{1, 1}})));
  // The drain holds requests back while input waits, so the queue is offered the drag directly.
  auto [reply, receiver] = app::make_control_reply_channel();
  const json params{{"steps", 8}};
  auto drag = app::scripted_input_for("ui.drag", params, app::read_common_params(params));
  ASSERT_TRUE(drag && *drag);
  EXPECT_EQ(app::queue_synthetic_input(*app_, reply, std::move(**drag)),
            app::control_error("synthetic input queue full: at most 4096 events may wait"));
  EXPECT_EQ(app_->state.synthetic_input.pending.size(), 4090u);
  EXPECT_TRUE(app_->waiters.input.empty());
}

}  // namespace
