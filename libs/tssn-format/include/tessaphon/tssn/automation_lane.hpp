#pragma once
#include <cstddef>
#include <cstdint>

#include "tessaphon/tssn/automation.hpp"

namespace tessaphon::tssn {

// Every operation here keeps a lane's points ascending by position, one point per position, each
// value finite and inside its parameter's range. Moving points in time when time is inserted or
// removed is `shift_lane_points` (list_order.hpp).

struct ValueRange {
  float lowest = 0.0f;
  float highest = 0.0f;
  friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// Volume and send levels -144 ... 12 dB, pans -1 ... 1, mutes 0 ... 1, plug-in parameters the
// whole finite float range.
ValueRange auto_param_range(const AutoParam& param);

// Mute and SendMute hold the earlier value between points and are never thinned.
bool is_stepped(const AutoParam& param);

// The value at `position`: the nearest point's outside the points, linear between them (stepped
// parameters hold). A lane without points gives `default_value`. Allocates nothing.
float lane_value_at(const AutomationLane& lane, std::int64_t position, float default_value);

// Sets the value at `position` (NaN as 0, others clamped into range), adding a point when none is
// there.
void lane_write_point(AutomationLane& lane, std::int64_t position, float value);

// Holds `value` from `from` to `to` inclusive and joins it to the unchanged curve outside with
// points one sample before and after the range. Nothing happens when `to` <= `from`.
void lane_write_range(AutomationLane& lane, std::int64_t from, std::int64_t to, float value,
                      float default_value);

// Removes the points with from <= at < to; gives how many went.
std::size_t lane_clear_range(AutomationLane& lane, std::int64_t from, std::int64_t to);

// Removes points that a line through their kept neighbours reproduces within `tolerance` (in the
// parameter's unit); gives how many went.
std::size_t lane_thin(AutomationLane& lane, float tolerance);

}  // namespace tessaphon::tssn
