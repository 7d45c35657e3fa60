#include "tessaphon/engine/cmd/clip_more/pitch_shift_removal.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/clip/clip_stretch_render.hpp"
#include "tessaphon/engine/cmd/track/clip_replace.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> clip_remove_pitch_shift_command(Engine& engine, const Json& args) {
  constexpr std::string_view kCommand = "clip.remove_pitch_shift";
  const auto ids = resolve_clips(engine, args);
  tssn::Session& session = engine.session_mut();
  std::uint64_t rendered = 0;
  for (const std::uint64_t id : ids) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found) continue;
    session.edit.values.erase(fmt::format("clip.pitch.{}", id));
    tssn::Clip work = *found->clip;
    const std::uint64_t track = found->track;
    if (work.content.kind != tssn::ClipContent::Kind::Audio || !std::isfinite(work.stretch) ||
        std::abs(work.stretch - 1.0) < 1e-9) {
      continue;
    }
    auto source = render_stretched_clip(session, kCommand, work, work.length);
    if (!source) return std::unexpected(source.error());
    if (!*source) continue;
    work.content.source = **source;
    work.content.offset = 0;
    work.stretch = 1.0;
    replace_clip(session, track, id, std::move(work));
    ++rendered;
  }
  Json answer = Json::object();
  answer["clips"] = rendered;
  return answer;
}

}  // namespace tessaphon::engine
