#include "tessaphon/engine/inspect/inspect.hpp"

#include <deque>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/inspect/display_names.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/time/counter.hpp"
#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/tssn/automation_text.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

Json ids_to_json_array(std::span<const std::uint64_t> ids) {
  Json array = Json::array();
  for (const std::uint64_t id : ids) array.push_back(id);
  return array;
}

Json pan_to_json(std::span<const float> pan) {
  Json array = Json::array();
  for (const float value : pan) array.push_back(json_number(value));
  return array;
}

Json params_to_json(const std::map<std::string, float>& params) {
  Json object = Json::object();
  for (const auto& [name, value] : params) add_field(object, name, value);
  return object;
}

Json surround_or_null(const std::optional<tssn::SurroundPan>& pan) {
  return pan ? to_json_value(*pan) : Json(nullptr);
}

Json notes_to_json(const midi::Sequence& sequence) {
  Json array = Json::array();
  for (const midi::Note& note : sequence.notes) array.push_back(to_json_value(note));
  return array;
}

Json gain_envelope_to_json(std::span<const tssn::GainPoint> points) {
  Json array = Json::array();
  for (const tssn::GainPoint& point : points) {
    array.push_back(Json::array({Json(point.position), json_number(point.value)}));
  }
  return array;
}

// One letter as its UTF-8 text.
Json char_to_json(char32_t letter) {
  std::string text;
  base::append_utf8(text, letter);
  return text;
}

std::string_view location_kind_text(tssn::LocationKind kind) {
  switch (kind) {
    case tssn::LocationKind::Marker:
      return "Marker";
    case tssn::LocationKind::Selection:
      return "Selection";
    case tssn::LocationKind::None:
      break;
  }
  return "None";
}

Json marker_summaries(std::span<const tssn::MemoryLocation> markers) {
  Json array = Json::array();
  for (const tssn::MemoryLocation& marker : markers) {
    Json object = Json::object();
    add_field(object, "id", marker.id);
    add_field(object, "number", marker.number);
    add_field(object, "name", marker.name);
    add_field(object, "kind", location_kind_text(marker.kind));
    add_field(object, "start", marker.start);
    add_field(object, "end", marker.end);
    array.push_back(std::move(object));
  }
  return array;
}

Json group_summaries(std::span<const tssn::Group> groups) {
  Json array = Json::array();
  for (const tssn::Group& group : groups) {
    Json object = Json::object();
    add_field(object, "id", group.id);
    add_field(object, "name", group.name);
    add_field(object, "letter", char_to_json(group.letter));
    add_field(object, "members", ids_to_json_array(group.members));
    add_field(object, "active", group.active);
    array.push_back(std::move(object));
  }
  return array;
}

Json bus_summaries(std::span<const tssn::Bus> busses) {
  Json array = Json::array();
  for (const tssn::Bus& bus : busses) {
    Json object = Json::object();
    add_field(object, "id", bus.id);
    add_field(object, "name", bus.name);
    add_field(object, "format", channel_format_display_name(bus.format));
    array.push_back(std::move(object));
  }
  return array;
}

Json source_summaries(const tssn::Session& session) {
  Json array = Json::array();
  for (const tssn::Source& source : session.sources) {
    Json object = Json::object();
    add_field(object, "id", source.id);
    add_field(object, "name", source.name);
    add_field(object, "channels", source.channels);
    add_field(object, "frames", source.frames);
    add_field(object, "path", source.path);
    add_field(object, "loaded", tssn::find_source_audio(session.source_audio, source.id) != nullptr);
    array.push_back(std::move(object));
  }
  return array;
}

Json tempo_events_to_json(const time::TempoMapData& map) {
  Json array = Json::array();
  for (const time::TempoEvent& event : map.tempos) array.push_back(to_json_value(event));
  return array;
}

Json meter_events_to_json(const time::TempoMapData& map) {
  Json array = Json::array();
  for (const time::MeterEvent& event : map.meters) {
    Json object = Json::object();
    add_field(object, "tick", event.tick);
    add_field(object, "numerator", event.numerator);
    add_field(object, "denominator", event.denominator);
    array.push_back(std::move(object));
  }
  return array;
}

// The first output path decides when it has 2 to 16 channels; mono, higher-order ambisonics and
// a session without outputs read as stereo.
std::string_view main_format_name(const tssn::Session& session) {
  if (session.outputs.empty()) return "Stereo";
  const tssn::ChannelFormat format = session.outputs.front().format;
  const std::uint32_t channels = tssn::channel_count(format);
  if (channels < 2 || channels > 16) return "Stereo";
  return channel_format_display_name(format);
}

Json selection_to_json(const tssn::EditState& edit) {
  Json object = Json::object();
  add_field(object, "start", edit.selection.start);
  add_field(object, "end", edit.selection.end);
  add_field(object, "tracks", ids_to_json_array(edit.selected_tracks));
  add_field(object, "clips", ids_to_json_array(edit.selected_clips));
  return object;
}

Json newest_title(const std::deque<UndoEntry>& stack) {
  return stack.empty() ? Json(nullptr) : Json(stack.back().title);
}

}  // namespace

InspectDetail inspect_detail_from_params(const Json& params) {
  if (!params.is_object()) return InspectDetail::Summary;
  const auto it = params.find("detail");
  const bool full = it != params.end() && it->is_string() && it->get_ref<const std::string&>() == "full";
  return full ? InspectDetail::Full : InspectDetail::Summary;
}

std::optional<Json> inspect_insert_slot(std::uint64_t slot, InspectDetail detail,
                                        const std::optional<tssn::Insert>& insert) {
  if (!insert) return std::nullopt;
  Json object = Json::object();
  add_field(object, "slot", slot);
  add_field(object, "plugin", insert->plugin);
  add_field(object, "bypass", insert->bypass);
  add_field(object, "params",
            detail == InspectDetail::Full ? params_to_json(insert->params) : Json(nullptr));
  return object;
}

std::optional<Json> inspect_send_slot(std::uint64_t slot, const std::optional<tssn::SendSlot>& send) {
  if (!send) return std::nullopt;
  Json object = Json::object();
  add_field(object, "slot", slot);
  add_field(object, "target", to_json_value(send->target));
  add_field(object, "level_db", send->level_db);
  add_field(object, "pan", send->pan);
  add_field(object, "mute", send->mute);
  add_field(object, "pre_fader", send->pre_fader);
  add_field(object, "surround", surround_or_null(send->surround));
  return object;
}

Json collect_insert_entries(std::span<const std::optional<tssn::Insert>> slots, InspectDetail detail) {
  Json array = Json::array();
  std::uint64_t slot = 0;
  for (const auto& insert : slots) {
    if (auto entry = inspect_insert_slot(slot, detail, insert)) array.push_back(std::move(*entry));
    ++slot;
  }
  return array;
}

Json collect_send_entries(std::span<const std::optional<tssn::SendSlot>> slots) {
  Json array = Json::array();
  std::uint64_t slot = 0;
  for (const auto& send : slots) {
    if (auto entry = inspect_send_slot(slot, send)) array.push_back(std::move(*entry));
    ++slot;
  }
  return array;
}

std::optional<Json> automation_lane_summary(const tssn::AutomationLane& lane, InspectDetail detail) {
  if (lane.points.empty()) return std::nullopt;
  Json object = Json::object();
  add_field(object, "param", tssn::auto_param_key(lane.param));
  if (detail == InspectDetail::Full) {
    Json points = Json::array();
    for (const tssn::AutomationPoint& point : lane.points) {
      Json entry = Json::object();
      add_field(entry, "at", point.at);
      add_field(entry, "value", point.value);
      points.push_back(std::move(entry));
    }
    add_field(object, "points", std::move(points));
  } else {
    add_field(object, "points", static_cast<std::uint64_t>(lane.points.size()));
  }
  return object;
}

Json inspect_clip(const tssn::Session& session, const tssn::Clip& clip) {
  Json object = Json::object();
  add_field(object, "id", clip.id);
  add_field(object, "name", clip.name);
  add_field(object, "start", clip.start);
  add_field(object, "end", base::saturating_add(clip.start, clip.length));
  add_field(object, "length", clip.length);
  add_field(object, "start_time",
            time::format_time(clip.start, time::TimeFormat::MinSecs, session.sample_rate,
                              session.tempo, session.frame_rate, session.timecode_start, 0));
  add_field(object, "gain_db", clip.gain_db);
  add_field(object, "muted", clip.muted);
  add_field(object, "fade_in", clip.fade_in.len);
  add_field(object, "fade_out", clip.fade_out.len);
  add_field(object, "locked", clip.edit_locked || clip.time_locked);
  switch (clip.content.kind) {
    case tssn::ClipContent::Kind::Audio:
      add_field(object, "source", clip.content.source);
      add_field(object, "offset", clip.content.offset);
      break;
    case tssn::ClipContent::Kind::Video:
      add_field(object, "video", clip.content.source);
      add_field(object, "offset", clip.content.offset);
      break;
    case tssn::ClipContent::Kind::Midi:
      add_field(object, "notes", static_cast<std::uint64_t>(clip.content.sequence.notes.size()));
      break;
  }
  if (!clip.gain_env.empty()) add_field(object, "gain_envelope", gain_envelope_to_json(clip.gain_env));
  return object;
}

std::optional<Json> inspect_clip_by_id(const tssn::Session& session, std::uint64_t clip_id) {
  const auto found = tssn::find_clip_by_id(session, clip_id);
  if (!found || found->clip == nullptr) return std::nullopt;
  Json object = inspect_clip(session, *found->clip);
  add_field(object, "track", found->track);
  if (found->clip->content.kind == tssn::ClipContent::Kind::Midi) {
    add_field(object, "note_list", notes_to_json(found->clip->content.sequence));
  }
  return object;
}

Json inspect_track(const tssn::Session& session, const tssn::Track& track, InspectDetail detail) {
  const tssn::Mixer& mixer = track.mixer;
  const tssn::Playlist* active =
      track.active_playlist < track.playlists.size() ? &track.playlists[track.active_playlist] : nullptr;

  Json object = Json::object();
  add_field(object, "id", track.id);
  add_field(object, "name", track.name);
  add_field(object, "kind", track_kind_name(track.kind));
  add_field(object, "format", channel_format_display_name(track.format));
  add_field(object, "volume_db", mixer.volume_db);
  add_field(object, "pan", pan_to_json(mixer.pan));
  add_field(object, "surround", surround_or_null(mixer.surround));
  add_field(object, "mute", mixer.mute);
  add_field(object, "solo", mixer.solo);
  add_field(object, "record_arm", mixer.record_arm);
  add_field(object, "input", to_json_value(mixer.input));
  add_field(object, "output", to_json_value(mixer.output));
  add_field(object, "automation_mode", automation_mode_display_name(mixer.automation_mode));
  add_field(object, "inserts", collect_insert_entries(mixer.inserts, detail));
  add_field(object, "sends", collect_send_entries(mixer.sends));
  Json clips = Json::array();
  if (active != nullptr) {
    for (const tssn::Clip& clip : active->clips) clips.push_back(inspect_clip(session, clip));
  }
  add_field(object, "clips", std::move(clips));
  add_field(object, "playlist", active != nullptr ? Json(active->name) : Json(nullptr));
  add_field(object, "playlists", static_cast<std::uint64_t>(track.playlists.size()));
  add_field(object, "hidden", track.hidden);
  add_field(object, "inactive", track.inactive);
  add_field(object, "view", track.view);
  add_field(object, "height", track_height_name(track.height));
  Json lanes = Json::array();
  for (const tssn::AutomationLane& lane : track.automation) {
    if (auto summary = automation_lane_summary(lane, detail)) lanes.push_back(std::move(*summary));
  }
  add_field(object, "automation", std::move(lanes));
  if (track.instrument) add_field(object, "instrument", track.instrument->plugin);
  if (!track.comments.empty()) add_field(object, "comments", track.comments);
  return object;
}

Json inspect_session(Engine& engine, InspectDetail detail) {
  const bool dirty = engine.is_modified();
  const tssn::Session& session = engine.session();
  const tssn::EditState& edit = session.edit;

  Json object = Json::object();
  add_field(object, "name", session.name);
  if (engine.session_path) {
    add_field(object, "path", base::to_utf8_lossy(engine.session_path->native()));
  } else {
    add_null_field(object, "path");
  }
  add_field(object, "dirty", dirty);
  add_field(object, "sample_rate", session.sample_rate);
  add_field(object, "bit_depth", bit_depth_name(session.bit_depth));
  add_field(object, "frame_rate", timecode_rate_name(session.frame_rate));
  add_field(object, "tempo", tempo_events_to_json(session.tempo));
  add_field(object, "meter", meter_events_to_json(session.tempo));
  add_field(object, "main_format", main_format_name(session));
  add_field(object, "length_samples", tssn::session_content_end(session));
  Json tracks = Json::array();
  for (const tssn::Track& track : session.tracks) tracks.push_back(inspect_track(session, track, detail));
  add_field(object, "tracks", std::move(tracks));
  add_field(object, "busses", bus_summaries(session.busses));
  add_field(object, "markers", marker_summaries(session.markers));
  add_field(object, "groups", group_summaries(session.groups));
  add_field(object, "sources", source_summaries(session));
  add_field(object, "selection", selection_to_json(edit));
  add_field(object, "edit_mode", tssn::to_text(edit.edit_mode));
  add_field(object, "tool", tssn::to_text(edit.tool));
  add_field(object, "grid", time::grid_value_label(edit.grid));
  add_field(object, "nudge", time::grid_value_label(edit.nudge));
  Json zoom = Json::object();
  add_field(zoom, "samples_per_px", edit.zoom.samples_per_px);
  add_field(zoom, "scroll", edit.zoom.scroll);
  add_field(object, "zoom", std::move(zoom));
  Json transport = Json::object();
  add_field(transport, "playing", engine.transport.playing);
  add_field(transport, "recording", engine.transport.recording);
  add_field(transport, "position",
            static_cast<std::uint64_t>(engine.transport.position < 0 ? 0 : engine.transport.position));
  add_field(object, "transport", std::move(transport));
  add_field(object, "undo", newest_title(engine.undo_stack));
  add_field(object, "redo", newest_title(engine.redo_stack));
  return object;
}

Json inspect_session_json(Engine& engine, const Json& params) {
  return inspect_session(engine, inspect_detail_from_params(params));
}

}  // namespace tessaphon::engine
