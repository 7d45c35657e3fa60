#include "tessaphon/engine/cmd/clip/clip_sync.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_moves.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> clip_identify_sync_point_command(Engine& engine, const Json& params) {
  const auto at = parse_position_arg(engine, "clip.identify_sync_point", params, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t position = at->value_or(engine.session().edit.selection.start);
  const auto ids = resolve_clips(engine, params);
  tssn::Session& session = engine.session_mut();
  for (const std::uint64_t id : ids) {
    tssn::Clip* clip = tssn::find_active_clip(session, id);
    if (clip == nullptr) continue;
    clip->sync_point = std::clamp<std::int64_t>(base::saturating_sub(position, clip->start), 0,
                                                std::max<std::int64_t>(clip->length, 0));
  }
  return Json::object();
}

std::expected<Json, CommandError> clip_remove_sync_point_command(Engine& engine, const Json& params) {
  std::vector<std::uint64_t> ids = resolve_clips(engine, params);
  std::erase_if(ids, [&](std::uint64_t id) {
    const auto found = tssn::find_clip_by_id(engine.session(), id);
    return !found || found->clip->sync_point == 0;
  });
  if (!ids.empty()) {
    tssn::Session& session = engine.session_mut();
    for (const std::uint64_t id : ids) tssn::find_active_clip(session, id)->sync_point = 0;
  }
  return Json{{"clips", ids.size()}};
}

std::expected<Json, CommandError> clip_quantize_to_grid_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  std::vector<std::pair<std::uint64_t, std::int64_t>> shifts;
  for (const std::uint64_t id : ids) {
    const auto found = tssn::find_clip_by_id(engine.session(), id);
    if (!found) continue;
    const tssn::Clip& clip = *found->clip;
    const bool anchored = clip.sync_point >= 0 && clip.sync_point < clip.length;
    const std::int64_t anchor = anchored ? base::saturating_add(clip.start, clip.sync_point) : clip.start;
    const std::int64_t snapped = tssn::snap_to_grid(engine.session(), anchor, ids);
    shifts.emplace_back(id, base::saturating_sub(snapped, anchor));
  }
  tssn::Session& session = engine.session_mut();
  for (const auto& [id, shift] : shifts) move_clips_by(session, std::span(&id, 1), shift, {});
  return Json{{"clips", shifts.size()}};
}

}  // namespace tessaphon::engine
