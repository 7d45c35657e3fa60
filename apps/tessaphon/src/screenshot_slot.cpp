#include "screenshot_slot.hpp"

#include <limits>

namespace tessaphon::app {

namespace {

constexpr std::uint64_t kPixelCeiling = std::uint64_t{1} << 62;

}  // namespace

std::string capture_error_text(const CaptureError& e) {
  const std::string times = "\u00d7";
  switch (e.kind) {
    case CaptureError::Kind::DimensionsOverflow:
      return "screenshot dimensions " + std::to_string(e.a) + times + std::to_string(e.b) +
             " overflow the checked pixel or byte count";
    case CaptureError::Kind::PixelCountMismatch:
      return "screenshot has " + std::to_string(e.c) + " pixels for its " + std::to_string(e.a) +
             times + std::to_string(e.b) + " dimensions";
    case CaptureError::Kind::TooLarge:
      return "screenshot uses " + std::to_string(e.a) + " bytes, over the " + std::to_string(e.b) +
             "-byte per-image limit";
  }
  return {};
}

std::pair<std::shared_ptr<CaptureSlot>, std::weak_ptr<CaptureSlot>> new_capture_slot(
    std::uint64_t reservation, std::function<void()> wake) {
  auto slot = std::make_shared<CaptureSlot>();
  slot->reservation = reservation;
  slot->wake = std::move(wake);
  std::weak_ptr<CaptureSlot> weak = slot;
  return {std::move(slot), std::move(weak)};
}

void deliver_screenshot(const std::weak_ptr<CaptureSlot>& weak, CaptureImage image) {
  const std::shared_ptr<CaptureSlot> slot = weak.lock();
  if (!slot || !image) return;
  const std::uint64_t w = image->width;
  const std::uint64_t h = image->height;
  const std::uint64_t n = image->pixels.size() / 4;
  std::variant<CaptureImage, CaptureError> outcome = image;
  using Kind = CaptureError::Kind;
  if (w == 0 || h == 0) {
    outcome = CaptureError{Kind::PixelCountMismatch, w, h, n};
  } else if (w > std::numeric_limits<std::uint64_t>::max() / h || w * h >= kPixelCeiling) {
    outcome = CaptureError{Kind::DimensionsOverflow, w, h, 0};
  } else if (n != w * h || image->pixels.size() % 4 != 0) {
    outcome = CaptureError{Kind::PixelCountMismatch, w, h, n};
  } else if (4 * w * h > slot->reservation) {
    outcome = CaptureError{Kind::TooLarge, 4 * w * h, slot->reservation, 0};
  }
  {
    std::lock_guard lock(slot->lock);
    if (!std::holds_alternative<CapturePending>(slot->state)) return;
    if (auto* img = std::get_if<CaptureImage>(&outcome)) {
      slot->state = std::move(*img);
    } else {
      slot->state = std::get<CaptureError>(outcome);
    }
  }
  if (slot->wake) slot->wake();
}

std::optional<CaptureResult> take_screenshot_result(CaptureSlot& slot) {
  std::lock_guard lock(slot.lock);
  if (auto* image = std::get_if<CaptureImage>(&slot.state)) {
    CaptureResult result = std::move(*image);
    slot.state = CaptureTaken{};
    return result;
  }
  if (auto* error = std::get_if<CaptureError>(&slot.state)) {
    CaptureResult result = *error;
    slot.state = CaptureTaken{};
    return result;
  }
  return std::nullopt;
}

void release_capture_slot(std::shared_ptr<CaptureSlot>& slot) {
  if (!slot) return;
  CaptureImage dropped;
  {
    std::lock_guard lock(slot->lock);
    if (auto* image = std::get_if<CaptureImage>(&slot->state)) dropped = std::move(*image);
    slot->state = CaptureCancelled{};
  }
  slot.reset();
}

}  // namespace tessaphon::app
