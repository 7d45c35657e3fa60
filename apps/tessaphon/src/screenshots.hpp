#pragma once
// `ui.screenshot`: requests checked and queued on the UI thread, the capture asked of the toolkit
// in a later frame and the image answered in a later one still, each step checking that the
// window still matches what was asked for, within a memory budget fixed up front.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "control_server.hpp"
#include "screenshot_slot.hpp"
#include "tessaphon/gui/rgba_image.hpp"

namespace tessaphon::gui {
class Context;
}

namespace tessaphon::app {

class App;

using ScreenshotClock = std::chrono::steady_clock;

inline constexpr std::size_t kScreenshotQueueLimit = 8;
inline constexpr std::size_t kScreenshotsInFlight = 4;
inline constexpr std::uint64_t kScreenshotImageLimit = 67'108'864;
inline constexpr std::uint64_t kScreenshotBudget = 201'326'592;
inline constexpr std::size_t kScreenshotPathLimit = 4096;
inline constexpr std::chrono::seconds kScreenshotDeadline{8};

// The main window as the capture sees it: inner size in points, the renderer's largest texture
// side, pixels per point and focus.
struct ScreenshotGeometry {
  float width = 0.0f;
  float height = 0.0f;
  std::uint32_t max_texture_side = 0;
  float pixels_per_point = 1.0f;
  bool focused = false;
  friend bool operator==(const ScreenshotGeometry&, const ScreenshotGeometry&) = default;
};

struct ScreenshotSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t bytes = 0;  // RGBA
  friend bool operator==(const ScreenshotSize&, const ScreenshotSize&) = default;
};

// The image a geometry gives (rounded, limited to the largest texture side); none when the window
// has no capturable size.
std::optional<ScreenshotSize> screenshot_size(const ScreenshotGeometry& geometry);

struct ScreenshotRequest {
  ControlReply reply;
  std::optional<std::string> path;
  ScreenshotClock::time_point deadline;
  ScreenshotGeometry geometry;
  std::uint64_t number = 0;
  std::uint64_t session_generation = 0;
  std::uint64_t image_bytes = 0;
  std::uint64_t reservation = 0;
  std::shared_ptr<CaptureSlot> slot;
  std::uint32_t changes = 0;
  bool captured = false;
};

// Fills in the request's image bytes and reservation for `geometry`, given what the other queued
// requests reserve; the error is the refusal's text.
std::expected<void, std::string> screenshot_budget(ScreenshotRequest& request,
                                                   const ScreenshotGeometry& geometry,
                                                   std::uint64_t others);

struct ScreenshotQueue {
  std::vector<ScreenshotRequest> requests;
  std::uint64_t next_number = 1;
};

// What a step sees of the world and may ask of it.
struct ScreenshotEnv {
  ScreenshotClock::time_point now;
  ScreenshotGeometry geometry;
  std::uint64_t session_generation = 0;
  // The current pass will be thrown away.
  bool discarding = false;
  // Sends the toolkit the capture command for the main window, delivering into the slot.
  std::function<void(std::weak_ptr<CaptureSlot>)> capture;
  // Asks for another pass; the slot's delivery uses it too.
  std::function<void()> repaint;
};

// The steps' view of the running program: the main window of the current pass, the app's session
// generation, and the toolkit's capture command and repaint requests.
ScreenshotEnv screenshot_env(App& app, gui::Context& ctx);

// The `ui.screenshot` request: the refusal to answer now, or nothing when it was queued (its
// reply is then taken from `reply`).
std::optional<nlohmann::json> request_screenshot(ScreenshotQueue& queue, const nlohmann::json& params,
                                                 ControlReply& reply, const ScreenshotEnv& env);
// End of each UI step: asks for the captures of the queued requests.
void request_screenshot_captures(ScreenshotQueue& queue, const ScreenshotEnv& env);
// Each logic step: answers the requests whose images arrived.
void finish_screenshots(ScreenshotQueue& queue, const ScreenshotEnv& env);

// Fails the request: its slot is cancelled first, then the reply is sent (at most once).
void fail_screenshot_request(ScreenshotRequest& request, std::string_view text);

std::expected<std::vector<std::uint8_t>, std::string> encode_screenshot_png(
    const gui::RgbaImage& image);

// Writes `bytes` to a temporary beside `path` and renames it over `path`, so a failed write leaves
// what was there. The error reads "{path}: {reason}".
std::expected<void, std::string> write_screenshot_file(const std::string& path,
                                                       const std::vector<std::uint8_t>& bytes);

}  // namespace tessaphon::app
