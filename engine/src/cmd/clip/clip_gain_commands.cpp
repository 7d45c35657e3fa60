#include "tessaphon/engine/cmd/clip/clip_gain_commands.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/render/track_renders.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

float held_clip_gain(double db) {
  return std::clamp(static_cast<float>(db), kClipGainFloorDb, kClipGainCeilingDb);
}

std::expected<Json, CommandError> nudge_clip_gain(Engine& engine, const Json& params, double step) {
  const auto ids = resolve_clips(engine, params);
  return clip_gain_command(engine, Json{{"clips", ids}, {"delta_db", step}});
}

}  // namespace

std::expected<Json, CommandError> clip_gain_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  const Json* db = param_get(params, "db");
  const Json* delta = param_get(params, "delta_db");
  const bool absolute = db != nullptr && db->is_number();
  if (!absolute && (delta == nullptr || !delta->is_number()))
    return std::unexpected(CommandError::bad_parameters("clip.gain", "`db` or `delta_db` required"));
  tssn::Session& session = engine.session_mut();
  const double value = (absolute ? db : delta)->get<double>();
  for (const std::uint64_t id : ids) {
    tssn::Clip* clip = tssn::find_active_clip(session, id);
    if (clip == nullptr) continue;
    const double target = absolute ? value : static_cast<double>(clip->gain_db) + value;
    if (std::isfinite(target)) clip->gain_db = held_clip_gain(target);
  }
  return Json{{"clips", ids.size()}};
}

std::expected<Json, CommandError> clip_gain_nudge_up_command(Engine& engine, const Json& params) {
  return nudge_clip_gain(engine, params, 1.0);
}

std::expected<Json, CommandError> clip_gain_nudge_down_command(Engine& engine, const Json& params) {
  return nudge_clip_gain(engine, params, -1.0);
}

std::expected<Json, CommandError> clip_gain_bypass_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  tssn::Session& session = engine.session_mut();
  for (const std::uint64_t id : ids) {
    if (tssn::Clip* clip = tssn::find_active_clip(session, id)) {
      clip->gain_db = 0.0f;
      clip->gain_env.clear();
    }
  }
  return Json::object();
}

std::expected<Json, CommandError> clip_gain_render_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  std::uint64_t rendered = 0;
  for (const std::uint64_t id : ids) {
    auto done = render_clip_in_place(engine, "clip.gain_render", id);
    if (!done) return std::unexpected(done.error());
    if (*done) ++rendered;
  }
  return Json{{"rendered", rendered}};
}

}  // namespace tessaphon::engine
