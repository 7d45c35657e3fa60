#pragma once
// Answering the control server's requests on the UI thread, once per frame.
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "control_server.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/playback/output_status.hpp"

namespace tessaphon::app {

class App;

inline constexpr int max_control_requests_per_frame = 65;

// {"ok": true, "result": …} and {"error": …, "ok": false}.
nlohmann::json control_ok(nlohmann::json result);
nlohmann::json control_error(std::string_view message);

// The members every method may use, read once from an object `params`: pointer coordinates in
// points (kept within the float range) and a step count clamped to 1..200 (8 when absent or not an unsigned integer).
struct CommonParams {
  float x = 0.0f;
  float y = 0.0f;
  unsigned steps = 8;
  friend bool operator==(const CommonParams&, const CommonParams&) = default;
};
CommonParams read_common_params(const nlohmann::json& params);

// Runs one request's method. Gives the reply to send now, or nothing when the method keeps the
// request's reply channel to answer in a later frame. An internal failure of the method escapes
// as an exception, which the drain answers.
std::optional<nlohmann::json> dispatch_control_request(App& app, gui::Context& ctx,
                                                       ControlRequest& request);

// The result of `audio.health` for a running output stream; `reset` zeroes the counters in the
// same exchanges that read them.
nlohmann::json audio_health_result(const playback::OutputStatus& output, bool reset);

// Answers the queued requests in order, at most 65 in one frame, then asks for another frame
// when it answered any. While a request waits for its scripted input or keys, later requests
// wait in the queue.
void drain_control_requests(App& app, gui::Context& ctx);

}  // namespace tessaphon::app
