#include "tessaphon/engine/cmd/clip/clip_loop.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_paste.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kLoopCommand = "clip.loop";
constexpr std::int64_t kMostLoops = 1000;
constexpr std::int64_t kLongestLoopTail = std::int64_t{1} << 40;

struct LoopPlan {
  std::int64_t copies = 0;
  std::int64_t last_length = 0;
};

// How many copies reach from the clip's end to `target`, the last one cut to fit.
std::expected<LoopPlan, CommandError> plan_to_target(const tssn::Clip& clip, std::int64_t target) {
  const std::int64_t length = clip.length;
  const std::int64_t span = std::max<std::int64_t>(base::saturating_sub(target, clip_end(clip)), 0);
  const std::int64_t copies = span / length + (span % length != 0 ? 1 : 0);
  if (copies > kMostLoops) {
    return std::unexpected(CommandError::bad_parameters(
        std::string(kLoopCommand),
        fmt::format("\u201c{}\u201d would need {} loops to fill that; a clip loops at most 1000 times", clip.name,
                    copies)));
  }
  return LoopPlan{copies, span % length != 0 ? span % length : length};
}

// The start of the next clip on the track at or after the clip's end.
std::optional<std::int64_t> next_clip_start(const tssn::Track& track, const tssn::Clip& clip) {
  std::optional<std::int64_t> next;
  const std::int64_t end = clip_end(clip);
  for (const auto& other : active_clips(track)) {
    if (other.id == clip.id || other.start < end) continue;
    if (!next || other.start < *next) next = other.start;
  }
  return next;
}

}  // namespace

std::expected<Json, CommandError> clip_loop_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  const std::int64_t count = std::clamp<std::int64_t>(param_i64_or(params, "count", 4), 1, kMostLoops);
  const auto length = parse_position_arg(engine, kLoopCommand, params, "length");
  if (!length) return std::unexpected(length.error());
  const bool fill = param_bool_or(params, "fill", false);

  tssn::Session& session = engine.session_mut();
  const std::int64_t session_end = tssn::session_content_end(session);
  std::uint64_t made = 0;
  for (const std::uint64_t id : ids) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found || found->clip->length < 1) continue;
    tssn::Clip clip = *found->clip;
    const std::uint64_t track_id = found->track;
    LoopPlan plan{count - 1, clip.length};
    if (fill || *length) {
      std::int64_t target = 0;
      if (fill) {
        target = next_clip_start(*tssn::find_track(std::as_const(session).tracks, track_id), clip).value_or(session_end);
      } else {
        target = base::saturating_add(clip.start, **length);
      }
      auto planned = plan_to_target(clip, target);
      if (!planned) return std::unexpected(planned.error());
      plan = *planned;
    }
    if (plan.copies < 1) continue;
    if (!clip.loop_id) {
      const auto loop_id = tssn::allocate_id(session);
      if (!loop_id) return std::unexpected(CommandError::bad_parameters(std::string(kLoopCommand), loop_id.error()));
      clip.loop_id = *loop_id;
      tssn::find_active_clip(session, id)->loop_id = *loop_id;
    }
    std::vector<tssn::Clip> copies;
    copies.reserve(static_cast<std::size_t>(plan.copies));
    for (std::int64_t i = 1; i <= plan.copies; ++i) {
      tssn::Clip copy = clip;
      copy.start = base::saturating_mul(i, clip.length);
      if (i == plan.copies && plan.last_length < clip.length) {
        copy.length = std::min(plan.last_length, kLongestLoopTail);
        if (copy.sync_point >= copy.length) copy.sync_point = 0;
        copy.fade_in.len = std::clamp<std::int64_t>(copy.fade_in.len, 0, copy.length);
        copy.fade_out.len = std::clamp<std::int64_t>(copy.fade_out.len, 0, copy.length);
      }
      copies.push_back(std::move(copy));
    }
    auto pasted = paste_clips(session, track_id, clip.start, std::move(copies), 0, false);
    if (!pasted) return std::unexpected(CommandError::bad_parameters(std::string(kLoopCommand), pasted.error()));
    made += static_cast<std::uint64_t>(plan.copies);
  }
  return Json{{"loops", made}};
}

}  // namespace tessaphon::engine
