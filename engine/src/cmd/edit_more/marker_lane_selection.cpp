#include "tessaphon/engine/cmd/edit_more/marker_lane_selection.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kLaneTopKey = "selection.marker_lane.top";
constexpr std::string_view kLaneBottomKey = "selection.marker_lane.bottom";
constexpr int kTopLane = 1;
constexpr int kBottomLane = 5;

std::optional<int> stored_lane(const tssn::EditState& edit, std::string_view key) {
  const auto it = edit.values.find(key);
  if (it == edit.values.end() || !std::isfinite(it->second)) return std::nullopt;
  return static_cast<int>(std::clamp(it->second, double{kTopLane}, double{kBottomLane}));
}

enum class LaneStep : std::uint8_t { MoveUp, MoveDown, ExtendUp, ExtendDown };

std::expected<Json, CommandError> marker_lane_select(Engine& engine, LaneStep step) {
  auto& session = engine.session_mut();
  auto& edit = session.edit;
  int top = stored_lane(edit, kLaneTopKey).value_or(kTopLane);
  int bottom = stored_lane(edit, kLaneBottomKey).value_or(top);
  switch (step) {
    case LaneStep::MoveUp:
      top = bottom = std::max(top - 1, kTopLane);
      break;
    case LaneStep::MoveDown:
      top = bottom = std::min(std::max(top, bottom) + 1, kBottomLane);
      break;
    case LaneStep::ExtendUp:
      top = std::max(top - 1, kTopLane);
      break;
    case LaneStep::ExtendDown:
      bottom = std::min(bottom + 1, kBottomLane);
      break;
  }
  edit.values.insert_or_assign(std::string(kLaneTopKey), top);
  edit.values.insert_or_assign(std::string(kLaneBottomKey), bottom);
  const tssn::Range selection = edit.selection;
  Json markers = Json::array();
  for (const auto& marker : session.markers) {
    const bool on_lane = marker.ruler >= top && marker.ruler <= bottom;
    const bool inside = marker.start >= selection.start && (marker.start == selection.start || marker.start < selection.end);
    if (on_lane && inside) markers.push_back(marker.number);
  }
  Json answer = Json::object();
  answer["lanes"] = Json::array({top, bottom});
  answer["markers"] = std::move(markers);
  return answer;
}

}  // namespace

std::expected<Json, CommandError> edit_marker_lane_move_up_command(Engine& engine, const Json&) {
  return marker_lane_select(engine, LaneStep::MoveUp);
}
std::expected<Json, CommandError> edit_marker_lane_move_down_command(Engine& engine, const Json&) {
  return marker_lane_select(engine, LaneStep::MoveDown);
}
std::expected<Json, CommandError> edit_marker_lane_extend_up_command(Engine& engine, const Json&) {
  return marker_lane_select(engine, LaneStep::ExtendUp);
}
std::expected<Json, CommandError> edit_marker_lane_extend_down_command(Engine& engine, const Json&) {
  return marker_lane_select(engine, LaneStep::ExtendDown);
}

}  // namespace tessaphon::engine
