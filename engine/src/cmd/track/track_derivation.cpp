#include "tessaphon/engine/cmd/track/track_derivation.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/track/folder_tree.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/track_queries.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

TrackOutcome track_convert_aux_to_folder_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.convert_aux_to_folder";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto& tracks = std::as_const(session.tracks);
  Json converted = Json::array();
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(tracks, id);
    if (!at || tracks[*at].kind != tssn::TrackKind::Aux) continue;
    const auto bus = folder_bus(tracks[*at]);
    const auto above = folder_ancestors(tracks, tracks[*at]);
    tssn::Track& folder = session.tracks[*at];
    folder.kind = tssn::TrackKind::Folder;
    folder.folder_open = true;
    std::uint64_t members = 0;
    if (bus) {
      const tssn::OutputTarget route = tssn::OutputTarget::to_bus(*bus);
      for (std::size_t i = 0; i < tracks.size(); ++i) {
        const tssn::Track& feeder = tracks[i];
        if (feeder.id == id || feeder.mixer.output != route) continue;
        if (std::find(above.begin(), above.end(), feeder.id) != above.end()) continue;
        session.tracks[i].folder = id;
        ++members;
      }
    }
    Json entry = Json::object();
    add_field(entry, "members", members);
    add_field(entry, "track", id);
    converted.push_back(std::move(entry));
  }
  if (converted.empty()) return std::unexpected(track_error(kCommand, "select one or more aux input tracks"));
  Json answer = Json::object();
  add_field(answer, "converted", std::move(converted));
  return answer;
}

TrackOutcome track_extract_midi_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.extract_midi";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  Json made = Json::array();
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(std::as_const(session.tracks), id);
    if (!at) continue;
    const tssn::Track source = std::as_const(session.tracks)[*at];
    if (source.kind != tssn::TrackKind::Midi && source.kind != tssn::TrackKind::Instrument) continue;
    std::vector<tssn::Clip> clips;
    if (source.active_playlist < source.playlists.size()) {
      for (const tssn::Clip& clip : source.playlists[source.active_playlist].clips) {
        if (clip.content.kind == tssn::ClipContent::Kind::Midi) clips.push_back(clip);
      }
    }
    const auto added = tssn::add_track(session, tssn::TrackKind::Midi, {tssn::ChannelVariant::Mono},
                                       source.name + " MIDI");
    if (!added) return std::unexpected(track_error(kCommand, added.error()));
    const auto& tracks = std::as_const(session.tracks);
    const std::size_t added_at = *track_position(tracks, *added);
    const std::size_t source_at = *track_position(tracks, id);
    move_track_row(session.tracks, added_at, added_at > source_at ? source_at + 1 : source_at);
    for (tssn::Clip& clip : clips) {
      const auto clip_id = tssn::allocate_id(session);
      if (!clip_id) return std::unexpected(track_error(kCommand, clip_id.error()));
      clip.id = *clip_id;
    }
    std::stable_sort(clips.begin(), clips.end(),
                     [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
    tssn::Track& track = session.tracks[*track_position(std::as_const(session.tracks), *added)];
    const std::uint64_t count = clips.size();
    if (track.active_playlist < track.playlists.size()) track.playlists[track.active_playlist].clips = std::move(clips);
    track.color = source.color;
    track.ticks_timebase = source.ticks_timebase;
    Json entry = Json::object();
    add_field(entry, "clips", count);
    add_field(entry, "from", id);
    add_field(entry, "track", *added);
    made.push_back(std::move(entry));
  }
  if (made.empty()) return std::unexpected(track_error(kCommand, "select a MIDI or instrument track"));
  Json answer = Json::object();
  add_field(answer, "tracks", std::move(made));
  return answer;
}

}  // namespace tessaphon::engine
