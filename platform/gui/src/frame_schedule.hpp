#pragma once
// When the event loop runs its next pass, saves, and how long it may sleep until then. The
// caller passes the time in, so every decision can be checked without a window or a real clock.
#include <chrono>
#include <optional>

namespace tessaphon::gui {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Duration = Clock::duration;

  // The longest sleep: a wake-up that went missing delays the loop by this much at most.
  static constexpr Duration kMaxWait = std::chrono::seconds(1);

  // The first pass is due at once and the first save `save_interval` after `start`. Passes that
  // were asked for, rather than caused by input, start `frame_interval` apart at least.
  FrameSchedule(TimePoint start, Duration save_interval, Duration frame_interval);

  // Input arrived: a pass is due at once.
  void input();
  // Another pass was asked for: due one frame interval after the last pass began.
  void repaint_now();
  // A pass was asked for at `when`; of several times the earliest counts.
  void repaint_at(TimePoint when);
  void set_frame_interval(Duration interval) { frame_interval_ = interval; }

  bool pass_due(TimePoint now) const;
  bool save_due(TimePoint now) const { return now >= next_save_; }
  // How long the loop may wait for events from `now`: zero when a pass or a save is due.
  Duration wait(TimePoint now) const;

  // A pass begins at `now`: what it serves is done, a time asked for later stays.
  void pass_begins(TimePoint now);
  // The application saved at `now`; the next save is `save_interval` later.
  void saved(TimePoint now, Duration save_interval) { next_save_ = now + save_interval; }

 private:
  // When the next pass is due, if any is.
  std::optional<TimePoint> next_pass() const;

  bool input_ = true;  // the first pass runs without waiting for input
  bool now_asked_ = false;
  std::optional<TimePoint> asked_at_;
  std::optional<TimePoint> last_pass_;
  TimePoint next_save_;
  Duration frame_interval_;
};

// The milliseconds to hand to a timed wait: rounded up, so that the wait never ends before
// `wait`, and 0 only for no wait at all.
int wait_milliseconds(FrameSchedule::Duration wait);

}  // namespace tessaphon::gui
