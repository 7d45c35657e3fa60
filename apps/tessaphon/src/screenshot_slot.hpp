#pragma once
// The one-shot record that carries a captured window image from the toolkit's delivery to the
// waiting `ui.screenshot` request.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "tessaphon/gui/rgba_image.hpp"

namespace tessaphon::app {

struct CaptureError {
  enum class Kind : std::uint8_t { DimensionsOverflow, PixelCountMismatch, TooLarge };
  Kind kind = Kind::DimensionsOverflow;
  // Overflow: width, height. Mismatch: width, height, pixel count. Too large: bytes, limit.
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::uint64_t c = 0;
  friend bool operator==(const CaptureError&, const CaptureError&) = default;
};

std::string capture_error_text(const CaptureError& error);

using CaptureImage = std::shared_ptr<const gui::RgbaImage>;
using CaptureResult = std::variant<CaptureImage, CaptureError>;

struct CapturePending {};
struct CaptureTaken {};
struct CaptureCancelled {};

struct CaptureSlot {
  std::mutex lock;
  std::variant<CapturePending, CaptureImage, CaptureError, CaptureTaken, CaptureCancelled> state;
  // The most bytes the image may take.
  std::uint64_t reservation = 0;
  // Asks for a pass of the slot's window (any thread).
  std::function<void()> wake;
};

// A pending slot and the weak reference the screenshot command carries.
std::pair<std::shared_ptr<CaptureSlot>, std::weak_ptr<CaptureSlot>> new_capture_slot(
    std::uint64_t reservation, std::function<void()> wake);

// The delivery side: checks the image against the slot and stores the first outcome only; wakes
// the window when it stored one. A slot that is gone (or cancelled) drops the image.
void deliver_screenshot(const std::weak_ptr<CaptureSlot>& slot, CaptureImage image);

// The result once it arrived, handed out once; nothing while pending, taken or cancelled.
std::optional<CaptureResult> take_screenshot_result(CaptureSlot& slot);

// Cancels the slot (a waiting image is dropped) and drops this share of it.
void release_capture_slot(std::shared_ptr<CaptureSlot>& slot);

}  // namespace tessaphon::app
