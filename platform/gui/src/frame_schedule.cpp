#include "frame_schedule.hpp"

#include <algorithm>
#include <cstdint>

namespace tessaphon::gui {

FrameSchedule::FrameSchedule(TimePoint start, Duration save_interval, Duration frame_interval)
    : next_save_(start + save_interval), frame_interval_(frame_interval) {}

void FrameSchedule::input() { input_ = true; }

void FrameSchedule::repaint_now() { now_asked_ = true; }

void FrameSchedule::repaint_at(TimePoint when) {
  asked_at_ = asked_at_ ? std::min(*asked_at_, when) : when;
}

std::optional<FrameSchedule::TimePoint> FrameSchedule::next_pass() const {
  if (input_) return TimePoint::min();
  std::optional<TimePoint> due;
  if (now_asked_) due = TimePoint::min();
  if (asked_at_) due = due ? std::min(*due, *asked_at_) : *asked_at_;
  // An application that asks for a pass in every pass runs at the display's rate, not as fast
  // as the processor allows (where swapping buffers does not wait for the display).
  if (due && last_pass_) due = std::max(*due, *last_pass_ + frame_interval_);
  return due;
}

bool FrameSchedule::pass_due(TimePoint now) const {
  const auto due = next_pass();
  return due && *due <= now;
}

FrameSchedule::Duration FrameSchedule::wait(TimePoint now) const {
  TimePoint until = next_save_;
  if (const auto due = next_pass()) until = std::min(until, *due);
  if (until <= now) return Duration::zero();
  return std::min(until - now, kMaxWait);
}

void FrameSchedule::pass_begins(TimePoint now) {
  input_ = false;
  now_asked_ = false;
  if (asked_at_ && *asked_at_ <= now) asked_at_.reset();
  last_pass_ = now;
}

int wait_milliseconds(FrameSchedule::Duration wait) {
  if (wait <= FrameSchedule::Duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 24LL * 3600 * 1000));
}

}  // namespace tessaphon::gui
