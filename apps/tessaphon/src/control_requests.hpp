#pragma once
// Answering the control server's requests on the UI thread, once per frame.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessaphon::app {

class App;

inline constexpr int max_control_requests_per_frame = 65;

nlohmann::json control_ok(nlohmann::json result);
nlohmann::json control_error(std::string_view message);

// Answers the queued requests in order, at most 65 in one frame.
void drain_control_requests(App& app);

}  // namespace tessaphon::app
