#pragma once
// The control methods that act on the window as a user would: pointer, wheel, zoom and text
// become scripted input events delivered one batch per pass; keys go to the key handling. Each
// request is answered once its input reached a pass, or after 15 seconds with an error.
#include <chrono>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "control_requests.hpp"
#include "control_server.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/input.hpp"

namespace tessaphon::app {

class App;

using ControlClock = std::chrono::steady_clock;
inline constexpr std::chrono::seconds kControlInputWait{15};
inline constexpr std::size_t kMaxControlText = 65536;

// A request's events in order and the result its success reply carries.
struct ScriptedInput {
  std::vector<gui::Event> events;
  nlohmann::json result;
};

// The events of `ui.move`, `ui.click`, `ui.drag`, `ui.scroll`, `ui.zoom` and `ui.text`, or
// the sentence that refuses the parameters. Nothing for any other method.
std::optional<std::expected<ScriptedInput, std::string>> scripted_input_for(
    std::string_view method, const nlohmann::json& params, const CommonParams& common);

// The members `cmd`, `command`, `alt`, `ctrl` and `shift` that are JSON true.
gui::Modifiers parse_modifiers(const nlohmann::json& params);

// The toolkit's key of that name, else one of a few lower-case aliases ("esc", "return" …).
std::optional<gui::Key> control_key_by_name(std::string_view name);

struct InputWaiter {
  ControlReply reply;
  nlohmann::json success;
  ControlClock::time_point deadline;
  std::size_t remaining = 0;
};

struct KeyWaiter {
  ControlReply reply;
  nlohmann::json success;
  ControlClock::time_point deadline;
};

struct ControlWaiters {
  std::deque<InputWaiter> input;
  std::deque<KeyWaiter> keys;
  // The control clock; tests fix it.
  std::function<ControlClock::time_point()> now = [] { return ControlClock::now(); };
};

// Queues a request's events; gives the refusal to send now, or nothing when the reply waits.
std::optional<nlohmann::json> queue_synthetic_input(App& app, ControlReply& reply,
                                                    ScriptedInput input);

// `ui.key`: queues the press for the main window's key handling; as above.
std::optional<nlohmann::json> queue_control_key(App& app, gui::Context& ctx, ControlReply& reply,
                                                const nlohmann::json& params);

// After a pass consumed `delivered` scripted events: answers the requests now complete.
void confirm_delivered_input(App& app, std::size_t delivered);

// After a pass: answers the key requests once their presses were taken.
void answer_key_waiters(App& app, gui::Context& ctx);

// Fails every waiting request once any of them is past its deadline, and throws away what it
// waited for, so that a window that stopped drawing never replays stale input.
void expire_control_waiters(App& app, gui::Context& ctx);

// A request that waits for input holds back every later request.
bool control_input_waiting(const App& app);

}  // namespace tessaphon::app
