#include "tessaphon/engine/cmd/view_more/timeline_zoom.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr double kZoomDefaultWidthPx = 1200.0;
constexpr double kZoomMinWidthPx = 100.0;
constexpr double kOnScreenPx = 4000.0;
constexpr double kRecentredPx = 500.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

std::optional<double> zoom_number(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

double clamp_samples_per_px(double value) { return std::clamp(value, kMinSamplesPerPx, kMaxSamplesPerPx); }

// A scroll position from a computed value: NaN is 0, values beyond the 64-bit range go to the
// nearer end of the timeline, the rest are rounded and held to 0 .. 2^40.
std::int64_t scroll_from(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return kPositionLimit;
  if (value <= -kTwoTo63) return 0;
  return std::clamp<std::int64_t>(base::round_to_i64(value), 0, kPositionLimit);
}

double width_px(const Json& params) {
  const auto width = zoom_number(params, "width_px");
  return width ? std::max(*width, kZoomMinWidthPx) : kZoomDefaultWidthPx;
}

Json zoom_answer(double samples_per_px, std::int64_t scroll) {
  Json answer = Json::object();
  add_field(answer, "samples_per_px", samples_per_px);
  add_field(answer, "scroll", scroll);
  return answer;
}

Json samples_per_px_answer(double samples_per_px) {
  Json answer = Json::object();
  add_field(answer, "samples_per_px", samples_per_px);
  return answer;
}

}  // namespace

Json zoom_by_factor(Engine& engine, double multiplier, std::optional<double> anchor) {
  tssn::EditState& edit = engine.session_mut_view().edit;
  const double before = edit.zoom.samples_per_px;
  const auto scroll = static_cast<double>(edit.zoom.scroll);
  const double after = clamp_samples_per_px(before * multiplier);
  double moved = 0.0;
  if (anchor) {
    moved = scroll + (before - after) * *anchor;
  } else {
    const auto insertion = static_cast<double>(edit.selection.start);
    const double pixel = (insertion - scroll) / before;
    moved = pixel >= 0.0 && pixel < kOnScreenPx ? scroll + (before - after) * pixel : insertion - kRecentredPx * after;
  }
  edit.zoom.samples_per_px = after;
  edit.zoom.scroll = scroll_from(moved);
  return zoom_answer(after, edit.zoom.scroll);
}

std::expected<Json, CommandError> view_zoom_in_command(Engine& engine, const Json&) {
  return zoom_by_factor(engine, 0.5, std::nullopt);
}

std::expected<Json, CommandError> view_zoom_out_command(Engine& engine, const Json&) {
  return zoom_by_factor(engine, 2.0, std::nullopt);
}

std::expected<Json, CommandError> view_zoom_by_command(Engine& engine, const Json& params) {
  const auto factor = zoom_number(params, "factor");
  if (!factor || !(*factor > 0.0))
    return std::unexpected(CommandError::bad_parameters("view.zoom_by", "factor must be a positive number"));
  return zoom_by_factor(engine, 1.0 / *factor, zoom_number(params, "x"));
}

std::expected<Json, CommandError> view_zoom_set_command(Engine& engine, const Json& params) {
  const auto wanted = zoom_number(params, "samples_per_px");
  const double value = clamp_samples_per_px(wanted && !std::isnan(*wanted) ? *wanted : 1024.0);
  engine.session_mut_view().edit.zoom.samples_per_px = value;
  return samples_per_px_answer(value);
}

std::expected<Json, CommandError> view_zoom_preset_command(Engine& engine, const Json& params) {
  const auto number = zoom_number(params, "preset");
  const auto preset = static_cast<std::size_t>(std::clamp<std::int64_t>(number ? base::round_to_i64(*number) : 1, 1, 5));
  const Json* store = param_get(params, "store");
  tssn::ZoomState& zoom = engine.session_mut_view().edit.zoom;
  if (store != nullptr && store->is_boolean() && store->get<bool>()) {
    zoom.presets[preset - 1] = zoom.samples_per_px;
  } else {
    zoom.samples_per_px = clamp_samples_per_px(zoom.presets[preset - 1]);
  }
  return samples_per_px_answer(zoom.samples_per_px);
}

std::expected<Json, CommandError> view_zoom_to_selection_command(Engine& engine, const Json& params) {
  const double width = width_px(params);
  const tssn::Range selection = engine.session().edit.selection;
  if (selection.start < selection.end) {
    tssn::ZoomState& zoom = engine.session_mut_view().edit.zoom;
    const double span = static_cast<double>(selection.end) - static_cast<double>(selection.start);
    zoom.samples_per_px = clamp_samples_per_px(span / width);
    zoom.scroll = selection.start;
  }
  return Json::object();
}

std::expected<Json, CommandError> view_zoom_fit_command(Engine& engine, const Json& params) {
  const double width = width_px(params);
  const tssn::Session& session = engine.session();
  const double thirty_seconds = std::round(static_cast<double>(session.sample_rate) * 30.0);
  const double length = std::max(static_cast<double>(tssn::session_content_end(session)), thirty_seconds) * 1.05;
  tssn::ZoomState& zoom = engine.session_mut_view().edit.zoom;
  zoom.samples_per_px = clamp_samples_per_px(length / width);
  zoom.scroll = 0;
  return Json::object();
}

std::expected<Json, CommandError> view_scroll_command(Engine& engine, const Json& params) {
  auto to = parse_position_arg(engine, "view.scroll", params, "to");
  if (!to) return std::unexpected(std::move(to.error()));
  const double by_px = zoom_number(params, "by_px").value_or(0.0);
  const tssn::ZoomState& seen = engine.session().edit.zoom;
  const std::int64_t wanted =
      *to ? **to : base::saturating_add(seen.scroll, base::round_to_i64(by_px * seen.samples_per_px));
  tssn::ZoomState& zoom = engine.session_mut_view().edit.zoom;
  zoom.scroll = std::clamp<std::int64_t>(wanted, 0, kPositionLimit);
  Json answer = Json::object();
  add_field(answer, "scroll", zoom.scroll);
  return answer;
}

std::expected<Json, CommandError> view_waveform_zoom_command(Engine& engine, const Json& params) {
  const float current = engine.session().edit.zoom.waveform_zoom;
  float value = 0.0f;
  if (const auto given = zoom_number(params, "value")) {
    value = static_cast<float>(*given);
  } else {
    value = static_cast<float>(static_cast<double>(current) * zoom_number(params, "factor").value_or(2.0));
  }
  value = std::isfinite(value) ? std::clamp(value, 0.25f, 64.0f) : 1.0f;
  engine.session_mut_view().edit.zoom.waveform_zoom = value;
  Json answer = Json::object();
  add_field(answer, "waveform_zoom", value);
  return answer;
}

}  // namespace tessaphon::engine
