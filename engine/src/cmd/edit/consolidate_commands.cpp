#include "tessaphon/engine/cmd/edit/consolidate_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_paste.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/io/render/track_renders.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> edit_consolidate_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.consolidate";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kName, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(kName, "selection is empty"));
  for (const auto id : *tracks) {
    const tssn::Track* track = tssn::find_track(engine.session().tracks, id);
    if (track == nullptr) continue;
    for (const auto& clip : active_clips(*track)) {
      if (clip_locked(clip) && clip.start < range->end && clip_end(clip) > range->start) {
        return std::unexpected(
            command_error(kName, "the range holds a time- or edit-locked clip; unlock it first"));
      }
    }
  }
  std::uint64_t consolidated = 0;
  for (const auto id : *tracks) {
    consolidated += consolidate_midi(engine.session_mut(), id, range->start, range->end);
  }
  // Audio tracks only: the render refuses every other kind, so a Video track keeps its pictures.
  for (const auto id : *tracks) {
    const auto made = consolidate_range(engine, kName, id, range->start, range->end);
    if (!made) return std::unexpected(made.error());
    consolidated += *made;
  }
  Json answer = Json::object();
  add_field(answer, "consolidated", consolidated);
  return answer;
}

}  // namespace tessaphon::engine
