#include "tessaphon/engine/cmd/track/track_duplication.hpp"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/render/track_renders.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

struct CopiedParts {
  bool playlists = true;
  bool automation = true;
  bool inserts = true;
  bool sends = true;
};

// A switch is off only when it is given as the boolean false.
CopiedParts copied_parts(const Json& params) {
  return {param_bool_or(params, "playlists", true), param_bool_or(params, "automation", true),
          param_bool_or(params, "inserts", true), param_bool_or(params, "sends", true)};
}

}  // namespace

TrackOutcome track_duplicate_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.duplicate";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const CopiedParts parts = copied_parts(params);
  tssn::Session& session = engine.session_mut();
  std::vector<std::uint64_t> copies;
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(std::as_const(session.tracks), id);
    if (!at) continue;
    tssn::Track copy = std::as_const(session.tracks)[*at];
    const auto copy_id = tssn::allocate_id(session);
    if (!copy_id) return std::unexpected(track_error(kCommand, copy_id.error()));
    copy.id = *copy_id;
    copy.name = tssn::unique_track_name(session, copy.name + ".dup");
    for (tssn::Playlist& playlist : copy.playlists) {
      if (!parts.playlists) {
        playlist.clips.clear();
        continue;
      }
      for (tssn::Clip& clip : playlist.clips) {
        const auto clip_id = tssn::allocate_id(session);
        if (!clip_id) return std::unexpected(track_error(kCommand, clip_id.error()));
        clip.id = *clip_id;
      }
    }
    if (!parts.automation) copy.automation.clear();
    if (!parts.inserts) {
      for (auto& slot : copy.mixer.inserts) slot.reset();
    }
    if (!parts.sends) {
      for (auto& slot : copy.mixer.sends) slot.reset();
    }
    session.tracks.insert(std::as_const(session.tracks).begin() + static_cast<std::ptrdiff_t>(*at + 1), std::move(copy));
    copies.push_back(*copy_id);
  }
  session.edit.selected_tracks = copies;
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(copies));
  return answer;
}

TrackOutcome track_commit_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.commit", params);
  if (!targets) return std::unexpected(targets.error());
  std::vector<std::uint64_t> made;
  for (const std::uint64_t id : *targets) {
    const auto printed = commit_track(engine, id);
    if (!printed) return std::unexpected(printed.error());
    if (*printed) made.push_back(**printed);
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(made));
  return answer;
}

}  // namespace tessaphon::engine
