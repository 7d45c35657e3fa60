#include "tessaphon/engine/cmd/edit_more/special_paste_commands.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/midi/sequence.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/automation_text.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

// The paste position: `at`, else the edit selection's start, never before 0.
std::expected<std::int64_t, CommandError> special_paste_position(const Engine& engine, std::string_view command,
                                                                 const Json& args) {
  const auto at = parse_position_arg(engine, command, args, "at");
  if (!at) return std::unexpected(at.error());
  return std::max<std::int64_t>(at->value_or(engine.session().edit.selection.start), 0);
}

// The first MIDI clip of the playlist that covers `position`.
tssn::Clip* midi_clip_covering(tssn::Playlist& playlist, std::int64_t position) {
  for (auto& clip : playlist.clips.mut()) {
    if (clip.content.kind == tssn::ClipContent::Kind::Midi && clip.start <= position && position < clip_end(clip)) {
      return &clip;
    }
  }
  return nullptr;
}

// Where a merged clip may end at most: the earliest start of another clip after its own start.
std::optional<std::int64_t> merge_bound(const tssn::Playlist& playlist, const tssn::Clip& target) {
  std::optional<std::int64_t> bound;
  for (const auto& other : playlist.clips) {
    if (other.id == target.id || other.start <= target.start) continue;
    if (!bound || other.start < *bound) bound = other.start;
  }
  return bound;
}

void merge_midi_into(tssn::Session& session, std::uint64_t track, std::uint64_t target_id, const tssn::Clip& copy,
                std::int64_t position) {
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  tssn::Clip* target = nullptr;
  for (auto& clip : playlist->clips.mut()) {
    if (clip.id == target_id) target = &clip;
  }
  const auto bound = merge_bound(*playlist, *target);
  const std::int64_t offset = base::saturating_sub(ticks_at(session, position), ticks_at(session, target->start));
  auto& sequence = target->content.sequence;
  for (auto note : copy.content.sequence.notes) {
    note.start = base::saturating_add(note.start, offset);
    sequence.notes.push_back(note);
  }
  for (auto event : copy.content.sequence.ctrls) {
    event.tick = base::saturating_add(event.tick, offset);
    sequence.ctrls.push_back(event);
  }
  midi::sequence_sort_events(sequence);
  const std::int64_t wanted = base::saturating_add(position, copy.length);
  const std::int64_t end = clip_end(*target);
  if (end >= wanted) return;
  std::int64_t new_end = bound && wanted >= *bound ? *bound : wanted;
  // A neighbour overlapping the clip's tail starts before its end; the merge only lengthens.
  new_end = std::max(new_end, end);
  tssn::clip_set_end(*target, new_end);
}

const tssn::AutomationLane* fullest_lane(const std::vector<tssn::AutomationLane>& lanes) {
  const tssn::AutomationLane* best = nullptr;
  for (const auto& lane : lanes) {
    if (best == nullptr || lane.points.size() >= best->points.size()) best = &lane;
  }
  return best;
}

float rescaled_value(float value, const tssn::AutoParam& from, const tssn::AutoParam& to) {
  using Kind = tssn::AutoParam::Kind;
  if (from.kind == to.kind || from.kind == Kind::Plugin || to.kind == Kind::Plugin) return value;
  const auto source = tssn::auto_param_range(from);
  const auto destination = tssn::auto_param_range(to);
  return (value - source.lowest) / (source.highest - source.lowest) * (destination.highest - destination.lowest) +
         destination.lowest;
}

}  // namespace

std::optional<std::string> needs_copied_markers(const Engine& engine) {
  if (engine.clipboard.markers.empty()) return std::string("no markers on the clipboard");
  return std::nullopt;
}

std::optional<std::string> needs_copied_automation(const Engine& engine) {
  for (const auto& lanes : engine.clipboard.automation) {
    for (const auto& lane : lanes) {
      if (!lane.points.empty()) return std::nullopt;
    }
  }
  return std::string("no automation has been copied");
}

std::expected<Json, CommandError> edit_paste_merge_midi_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.paste_merge_midi";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto position = special_paste_position(engine, kName, args);
  if (!position) return std::unexpected(position.error());
  const auto lists = engine.clipboard.clips;
  auto& session = engine.session_mut();
  std::uint64_t merged = 0, placed = 0;
  for (std::size_t i = 0; i < tracks->size() && !lists.empty(); ++i) {
    const std::uint64_t track = (*tracks)[i];
    for (const auto& copy : lists[i % lists.size()]) {
      const std::int64_t at = base::saturating_add(copy.start, *position);
      tssn::Playlist* playlist = active_playlist_mut(session, track);
      const tssn::Clip* target = nullptr;
      if (copy.content.kind == tssn::ClipContent::Kind::Midi && playlist != nullptr) {
        target = midi_clip_covering(*playlist, at);
      }
      if (target != nullptr) {
        merge_midi_into(session, track, target->id, copy, at);
        ++merged;
        continue;
      }
      const auto id = tssn::allocate_id(session);
      if (!id) return std::unexpected(command_error_owned(kName, id.error()));
      tssn::Clip clip = copy;
      clip.id = *id;
      clip.start = at;
      place_clip_on_track(session, track, std::move(clip));
      ++placed;
    }
  }
  Json answer = Json::object();
  add_field(answer, "merged", merged);
  add_field(answer, "placed", placed);
  return answer;
}

std::expected<Json, CommandError> edit_paste_merge_markers_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.paste_merge_markers";
  if (engine.clipboard.markers.empty()) {
    return std::unexpected(command_error(kName, "no markers on the clipboard (copy a range that contains markers)"));
  }
  const auto position = special_paste_position(engine, kName, args);
  if (!position) return std::unexpected(position.error());
  const auto copied = engine.clipboard.markers;
  auto& session = engine.session_mut();
  std::uint64_t added = 0;
  for (const auto& marker : copied) {
    const std::int64_t start = base::saturating_add(marker.start, *position);
    const bool present = std::ranges::any_of(session.markers, [&](const tssn::MemoryLocation& m) {
      return m.start == start && m.name == marker.name && m.ruler == marker.ruler;
    });
    if (present) continue;
    const std::int64_t end = base::saturating_add(start, base::saturating_sub(marker.end, marker.start));
    const auto id = tssn::add_memory_location(session, marker.name, marker.kind, start, end);
    if (!id) return std::unexpected(command_error_owned(kName, id.error()));
    for (auto& m : session.markers) {
      if (m.id != *id) continue;
      m.comments = marker.comments;
      m.color = marker.color;
      m.ruler = marker.ruler;
    }
    ++added;
  }
  Json answer = Json::object();
  add_field(answer, "added", added);
  return answer;
}

std::expected<Json, CommandError> edit_paste_to_current_automation_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.paste_to_current_automation";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto position = special_paste_position(engine, kName, args);
  if (!position) return std::unexpected(position.error());
  std::optional<tssn::AutoParam> chosen;
  if (const auto text = param_str(args, "param")) {
    chosen = tssn::parse_auto_param(*text);
    if (!chosen) return std::unexpected(command_error_owned(kName, fmt::format("unknown automation param `{}`", *text)));
  }
  const Clipboard board = engine.clipboard;
  const std::int64_t paste_end = base::saturating_add(*position, board.length);
  auto& session = engine.session_mut();
  std::uint64_t written = 0;
  for (std::size_t i = 0; i < tracks->size() && !board.automation.empty(); ++i) {
    const tssn::AutomationLane* source = fullest_lane(board.automation[i % board.automation.size()]);
    tssn::Track* track = tssn::find_track(session.tracks, (*tracks)[i]);
    if (source == nullptr || source->points.empty() || track == nullptr) continue;
    const tssn::AutoParam destination =
        chosen ? *chosen : tssn::parse_auto_param(track->view).value_or(tssn::AutoParam{});
    auto& lane = tssn::lane_get_or_insert(*track, destination);
    tssn::lane_clear_range(lane, *position, paste_end);
    for (const auto& point : source->points) {
      tssn::lane_write_point(lane, base::saturating_add(*position, point.at),
                             rescaled_value(point.value, source->param, destination));
      ++written;
    }
  }
  Json answer = Json::object();
  add_field(answer, "points", written);
  return answer;
}

}  // namespace tessaphon::engine
