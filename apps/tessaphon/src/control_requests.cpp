#include "control_requests.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "control_input.hpp"
#include "state_records.hpp"
#include "tessaphon/desktop_ui/ui_commands.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/inspect.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"
#include "tessaphon/log/log.hpp"
#include "ui_command_table.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;

constexpr unsigned kDefaultSteps = 8;
constexpr unsigned kMaxSteps = 200;

// The member `key` of an object, or null when `params` is no object or lacks it.
const json& member(const json& params, const char* key) {
  static const json absent;
  if (!params.is_object()) return absent;
  const auto it = params.find(key);
  return it == params.end() ? absent : *it;
}

std::optional<std::string> string_member(const json& params, const char* key) {
  const json& value = member(params, key);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

json reply_from(std::expected<json, std::string> outcome) {
  if (!outcome) return control_error(outcome.error());
  return control_ok(std::move(*outcome));
}

// `command` and `engine.execute`: the id is `command` when present, else `id` when present; a
// present member that is not a string counts as the empty id.
json run_command(App& app, const json& params) {
  std::string id;
  for (const char* key : {"command", "id"}) {
    if (!params.is_object() || !params.contains(key)) continue;
    const json& value = params[key];
    if (value.is_string()) id = value.get<std::string>();
    break;
  }
  const json args = params.is_object() && params.contains("params") ? params["params"]
                                                                    : json::object();
  return reply_from(desktop_ui::dispatch_ui_command(app.state, id, args));
}

json list_commands(App& app, const json& params) {
  auto listed = engine::execute_command(app.state.engine, "engine.commands", params);
  if (!listed) return control_error(engine::to_text(listed.error()));
  if (!listed->is_array()) return control_ok(std::move(*listed));
  const std::optional<std::string> filter = string_member(params, "filter");
  append_ui_command_entries(*listed, filter);
  return control_ok(std::move(*listed));
}

json audio_health(App& app, const json& params) {
  if (!app.state.playback) return control_error("no audio output");
  const json& reset = member(params, "reset");
  return control_ok(audio_health_result(app.state.playback->status(), reset.is_boolean() && reset.get<bool>()));
}

}  // namespace

json control_ok(json result) { return json{{"ok", true}, {"result", std::move(result)}}; }

json control_error(std::string_view message) {
  return json{{"error", std::string(message)}, {"ok", false}};
}

CommonParams read_common_params(const json& params) {
  CommonParams common;
  if (!params.is_object()) return common;
  for (auto [key, field] : {std::pair{"x", &common.x}, std::pair{"y", &common.y}}) {
    const json& value = member(params, key);
    if (value.is_number()) {
      // Beyond the float range a coordinate would turn infinite; it stops at the largest float.
      constexpr double kMax = std::numeric_limits<float>::max();
      *field = static_cast<float>(std::clamp(value.get<double>(), -kMax, kMax));
    }
  }
  const json& steps = member(params, "steps");
  // Values built in memory hold non-negative integers as signed; parsed ones as unsigned.
  if (steps.is_number_unsigned() || (steps.is_number_integer() && steps.get<std::int64_t>() >= 0)) {
    const auto n = steps.get<std::uint64_t>();
    common.steps = n == 0 ? 1 : n > kMaxSteps ? kMaxSteps : static_cast<unsigned>(n);
  } else {
    common.steps = kDefaultSteps;
  }
  return common;
}

json audio_health_result(const playback::OutputStatus& output, bool reset) {
  const playback::HealthCounts counts = playback::read_health(*output.health, reset);
  const HealthRecord health{counts.callbacks, counts.xruns, counts.late_callbacks,
                            static_cast<double>(counts.worst_load_milli) / 1000.0};
  json result = json::object();
  result["device"] = output.device;
  result["silent"] = output.silent;
  result["sample_rate"] = output.sample_rate;
  result["buffer_frames"] = output.buffer_frames ? json(*output.buffer_frames) : json(nullptr);
  result["health"] = health_json(health);
  return result;
}

std::optional<json> dispatch_control_request(App& app, gui::Context& ctx,
                                             ControlRequest& request) {
  const json& params = *request.params;
  // The pointer and key methods read these; every request reads them the same way first.
  const CommonParams common = read_common_params(params);
  const std::string& method = request.method;

  if (auto scripted = scripted_input_for(method, params, common)) {
    if (!*scripted) return control_error(scripted->error());
    return queue_synthetic_input(app, request.reply, std::move(**scripted));
  }
  if (method == "ui.key") return queue_control_key(app, ctx, request.reply, params);

  if (method == "app.quit") {
    app.state.quit_confirmed = true;
    return control_ok(json::object());
  }
  if (method == "command" || method == "engine.execute") return run_command(app, params);
  if (method == "session.inspect" || method == "document.inspect") {
    const bool full = string_member(params, "detail") == "full";
    return control_ok(engine::inspect_session(
        app.state.engine, full ? engine::InspectDetail::Full : engine::InspectDetail::Summary));
  }
  if (method == "engine.commands") return list_commands(app, params);
  if (method == "engine.parity") {
    const auto entries = desktop_ui::zodivovori_menu_entries();
    return control_ok(engine::parity_report(entries));
  }
  if (method == "audio.health") return audio_health(app, params);
  if (method == "ui.screenshot")
    return request_screenshot(app.screenshots, params, request.reply, screenshot_env(app, ctx));
  return control_error(fmt::format("unknown method `{}`", method));
}

void drain_control_requests(App& app, gui::Context& ctx) {
  std::optional<ControlReceiver> receiver = std::move(app.control);
  app.control.reset();
  if (!receiver) return;
  int handled = 0;
  while (handled < max_control_requests_per_frame && !control_input_waiting(app)) {
    std::optional<ControlRequest> request = receiver->try_receive();
    if (!request) break;
    std::optional<json> reply;
    try {
      reply = dispatch_control_request(app, ctx, *request);
    } catch (const std::exception& failure) {
      log::error(control_log_target, "control request `{}` failed: {}", request->method,
                 failure.what());
      reply = control_error("control request failed");
    } catch (...) {
      log::error(control_log_target, "control request `{}` failed", request->method);
      reply = control_error("control request failed");
    }
    // A client that stopped waiting is no failure here.
    if (reply) (void)request->reply.send(std::move(*reply));
    ++handled;
  }
  app.control = std::move(receiver);
  // Input a request queued reaches the window only in passes to come.
  if (control_input_waiting(app)) ctx.request_repaint();
  // A full batch may have left requests behind whose wake-ups this pass already used up. A
  // smaller batch emptied the queue: later requests wake the loop themselves.
  if (handled == max_control_requests_per_frame && app.wake_ui) app.wake_ui();
}

}  // namespace tessaphon::app
