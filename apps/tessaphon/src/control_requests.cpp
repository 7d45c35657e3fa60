#include "control_requests.hpp"

#include <exception>
#include <optional>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "app.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;

// The answer to send now, or none when the method answers later.
std::optional<json> dispatch_control_request(App& app, ControlRequest& request) {
  if (request.method == "app.quit") {
    app.state.quit_confirmed = true;
    return control_ok(json::object());
  }
  return control_error(fmt::format("unknown method `{}`", request.method));
}

}  // namespace

json control_ok(json result) { return json{{"ok", true}, {"result", std::move(result)}}; }

json control_error(std::string_view message) {
  return json{{"error", std::string(message)}, {"ok", false}};
}

void drain_control_requests(App& app) {
  std::optional<ControlReceiver> receiver = std::move(app.control);
  app.control.reset();
  if (!receiver) return;
  int handled = 0;
  while (handled < max_control_requests_per_frame) {
    std::optional<ControlRequest> request = receiver->try_receive();
    if (!request) break;
    std::optional<json> reply;
    try {
      reply = dispatch_control_request(app, *request);
    } catch (const std::exception&) {
      reply = control_error("control request failed");
    }
    if (reply) (void)request->reply.send(std::move(*reply));
    ++handled;
  }
  app.control = std::move(receiver);
  if (handled > 0 && app.waker) app.waker->wake();
}

}  // namespace tessaphon::app
