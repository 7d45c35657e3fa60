#include "tessaphon/engine/cmd/view/zoom_toggle_commands.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

constexpr double kDefaultHeightPx = 600.0;
constexpr double kDefaultWidthPx = 1200.0;
constexpr double kMinWidthPx = 100.0;

std::optional<double> finite_param(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

void switch_on(tssn::Session& session, const Json& params) {
  tssn::EditState& edit = session.edit;
  std::vector<tssn::Track*> affected;
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const tssn::Track& track = std::as_const(session.tracks)[i];
    if (!track.hidden && std::find(edit.selected_tracks.begin(), edit.selected_tracks.end(),
                                   track.id) != edit.selected_tracks.end())
      affected.push_back(&session.tracks[i]);
  }
  const double height = finite_param(params, "height_px").value_or(kDefaultHeightPx);
  const double each = height / static_cast<double>(std::max<std::size_t>(affected.size(), 1)) - 1.0;
  const auto points =
      static_cast<std::uint16_t>(base::trunc_to_i64(std::clamp(each, 16.0, 65535.0)));

  std::vector<std::pair<std::uint64_t, tssn::TrackHeight>> before;
  for (tssn::Track* track : affected) {
    before.emplace_back(track->id, track->height);
    track->height = tssn::TrackHeight{tssn::TrackHeight::Kind::Fit, points};
  }
  tssn::zoom_toggle_on(edit, std::move(before));

  const tssn::Range selection = edit.selection;
  if (selection.start < selection.end) {
    const double width =
        std::max(finite_param(params, "width_px").value_or(kDefaultWidthPx), kMinWidthPx);
    const double span = static_cast<double>(selection.end) - static_cast<double>(selection.start);
    edit.zoom.samples_per_px = std::clamp(span / width, 0.25, 1000000.0);
    edit.zoom.scroll = selection.start;
  }
}

}  // namespace

std::expected<Json, CommandError> zoom_toggle_command(Engine& engine, const Json& params) {
  tssn::Session& session = engine.session_mut();
  const bool on = !session.edit.zoom_toggle.has_value();
  if (on) {
    switch_on(session, params);
  } else {
    tssn::zoom_toggle_off(session.edit, session.tracks);
  }
  Json answer = Json::object();
  answer["on"] = on;
  return answer;
}

std::expected<Json, CommandError> zoom_toggle_cancel_command(Engine& engine, const Json&) {
  tssn::EditState& edit = engine.session_mut().edit;
  const bool canceled = edit.zoom_toggle.has_value();
  edit.zoom_toggle.reset();
  Json answer = Json::object();
  answer["on"] = false;
  answer["canceled"] = canceled;
  return answer;
}

}  // namespace tessaphon::engine
