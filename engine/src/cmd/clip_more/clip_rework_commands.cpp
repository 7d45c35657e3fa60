#include "tessaphon/engine/cmd/clip_more/clip_rework_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

// The clip on the first active playlist that holds it, writable, with its playlist.
struct ReworkTarget {
  tssn::Playlist* playlist = nullptr;
  tssn::Clip* clip = nullptr;
};

ReworkTarget find_rework_clip(tssn::Session& session, std::uint64_t id) {
  for (auto& track : session.tracks) {
    if (track.active_playlist >= track.playlists.size()) continue;
    auto& playlist = track.playlists[track.active_playlist];
    const auto& read = playlist.clips.get();
    const auto found = std::ranges::find(read, id, &tssn::Clip::id);
    if (found == read.end()) continue;
    const auto at = static_cast<std::size_t>(found - read.begin());
    return {&playlist, &playlist.clips.mut()[at]};
  }
  return {};
}

std::uint64_t next_counter_id(tssn::Session& session) {
  const std::uint64_t id = session.next_id == 0 ? 1 : session.next_id;
  session.next_id = id == std::numeric_limits<std::uint64_t>::max() ? id : id + 1;
  return id;
}

bool same_loop(const tssn::Clip& a, const tssn::Clip& b) { return a.loop_id && b.loop_id && *a.loop_id == *b.loop_id; }

// T is a shorter last copy of F's loop.
bool partial_tail(const std::vector<tssn::Clip>& clips, const tssn::Clip& first, const tssn::Clip& tail) {
  if (!same_loop(first, tail) || tail.length >= first.length) return false;
  const std::int64_t tail_end = clip_end(tail);
  if (std::ranges::any_of(clips, [&](const tssn::Clip& c) { return same_loop(c, tail) && c.start == tail_end; })) {
    return false;
  }
  const bool copy_before = std::ranges::any_of(clips, [&](const tssn::Clip& c) {
    return c.id != first.id && c.length == first.length && clip_end(c) == first.start &&
           (same_loop(c, first) || c.content == first.content);
  });
  return copy_before || tail.content == first.content;
}

// The clips of one loop in time order: the loop's first clip, its full copies, a partial tail.
std::vector<const tssn::Clip*> loop_chain(const std::vector<tssn::Clip>& clips, const tssn::Clip& from) {
  const tssn::Clip* current = &from;
  for (std::size_t step = 0; step < clips.size(); ++step) {
    const tssn::Clip* before = nullptr;
    for (const auto& c : clips) {
      if (&c == current || clip_end(c) != current->start) continue;
      const bool copy = c.length == current->length && (same_loop(c, *current) || c.content == current->content);
      if (copy || partial_tail(clips, c, *current)) {
        before = &c;
        break;
      }
    }
    if (before == nullptr) break;
    current = before;
  }
  std::vector<const tssn::Clip*> chain{current};
  const auto in_chain = [&](const tssn::Clip& c) { return std::ranges::find(chain, &c) != chain.end(); };
  for (bool grew = true; grew;) {
    grew = false;
    const tssn::Clip& last = *chain.back();
    for (const auto& c : clips) {
      if (in_chain(c) || c.start != clip_end(last) || c.length != last.length) continue;
      const bool matches = last.loop_id ? (same_loop(c, last) || c.content == last.content) : c.content == last.content;
      if (matches) {
        chain.push_back(&c);
        grew = true;
        break;
      }
    }
  }
  const tssn::Clip& last = *chain.back();
  for (const auto& c : clips) {
    if (!in_chain(c) && c.start == clip_end(last) && partial_tail(clips, last, c)) chain.push_back(&c);
  }
  return chain;
}

double tempo_at_tick(const time::TempoMapData& map, std::int64_t tick) {
  if (map.tempos.empty()) return 120.0;
  double bpm = map.tempos.front().bpm;
  for (const auto& event : map.tempos) {
    if (event.tick > tick) break;
    bpm = event.bpm;
  }
  return bpm;
}

std::optional<double> stored_value(const tssn::EditState& edit, const std::string& key) {
  const auto found = edit.values.find(key);
  if (found == edit.values.end() || !std::isfinite(found->second)) return std::nullopt;
  return found->second;
}

}  // namespace

std::expected<Json, CommandError> clip_regroup_command(Engine& engine, const Json& args) {
  const auto clips = resolve_clips(engine, args);
  if (clips.size() < 2) return std::unexpected(command_error("clip.regroup", "select two or more clips"));
  auto& session = engine.session_mut();
  std::map<std::uint64_t, std::size_t> uses;
  for (const auto id : clips) {
    const auto target = find_rework_clip(session, id);
    if (target.clip != nullptr && target.clip->group) ++uses[*target.clip->group];
  }
  std::optional<std::uint64_t> group;
  std::size_t most = 0;
  for (const auto& [id, count] : uses) {
    if (count >= most) {
      most = count;
      group = id;
    }
  }
  if (!group) group = next_counter_id(session);
  std::uint64_t assigned = 0;
  for (const auto id : clips) {
    const auto target = find_rework_clip(session, id);
    if (target.clip == nullptr) continue;
    target.clip->group = group;
    ++assigned;
  }
  Json answer = Json::object();
  add_field(answer, "clips", assigned);
  add_field(answer, "group", *group);
  return answer;
}

std::expected<Json, CommandError> clip_unloop_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "clip.unloop";
  bool remove = true;
  if (const auto mode = param_str(args, "mode")) {
    if (*mode == "flatten") {
      remove = false;
    } else if (*mode != "remove") {
      return std::unexpected(command_error_owned(kName, fmt::format("unknown mode `{}`", *mode)));
    }
  }
  const auto clips = resolve_clips(engine, args);
  // Whether anything is looped is known from the current session, so a selection without a loop
  // is refused before the session is taken.
  std::size_t found = 0;
  for (const auto id : clips) {
    const auto& tracks = engine.session().tracks;
    for (const auto& track : tracks) {
      if (track.active_playlist >= track.playlists.size()) continue;
      const auto& read = track.playlists[track.active_playlist].clips.get();
      const auto clip = std::ranges::find(read, id, &tssn::Clip::id);
      if (clip == read.end()) continue;
      found += loop_chain(read, *clip).size() - 1;
      break;
    }
  }
  if (found == 0) return std::unexpected(command_error(kName, "the selection is not a looped clip"));
  auto& session = engine.session_mut();
  std::set<std::uint64_t> handled;
  std::set<std::uint64_t> deleted;
  std::uint64_t copies = 0;
  for (const auto id : clips) {
    if (handled.contains(id)) continue;
    const auto target = find_rework_clip(session, id);
    if (target.clip == nullptr) continue;
    const std::vector<tssn::Clip>& read = target.playlist->clips.get();
    std::vector<std::uint64_t> chain;
    for (const auto* clip : loop_chain(read, *target.clip)) chain.push_back(clip->id);
    handled.insert(chain.begin(), chain.end());
    if (chain.size() < 2) continue;
    copies += chain.size() - 1;
    if (remove) {
      const std::set<std::uint64_t> gone(chain.begin() + 1, chain.end());
      erase_if(target.playlist->clips, [&](const tssn::Clip& c) { return gone.contains(c.id); });
      deleted.insert(gone.begin(), gone.end());
    } else {
      for (auto& clip : target.playlist->clips.mut()) {
        if (std::ranges::find(chain, clip.id) == chain.end()) continue;
        clip.group.reset();
        clip.loop_id.reset();
      }
    }
  }
  if (copies == 0) return std::unexpected(command_error(kName, "the selection is not a looped clip"));
  std::erase_if(session.edit.selected_clips, [&](std::uint64_t id) { return deleted.contains(id); });
  Json answer = Json::object();
  add_field(answer, "copies", copies);
  add_field(answer, "removed", remove);
  return answer;
}

std::expected<Json, CommandError> clip_conform_to_tempo_command(Engine& engine, const Json& args) {
  std::optional<double> source_bpm;
  if (const Json* given = param_get(args, "source_bpm"); given != nullptr && given->is_number()) {
    const double bpm = given->get<double>();
    if (std::isfinite(bpm)) {
      if (bpm < 5.0 || bpm > 1000.0) {
        return std::unexpected(command_error("clip.conform_to_tempo", "source_bpm must be 5..1000"));
      }
      source_bpm = bpm;
    }
  }
  const auto clips = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  Json entries = Json::array();
  for (const auto id : clips) {
    const auto target = find_rework_clip(session, id);
    if (target.clip == nullptr) continue;
    tssn::Clip& clip = *target.clip;
    if (clip.content.kind != tssn::ClipContent::Kind::Audio || clip.edit_locked) continue;
    const double stretch = std::isfinite(clip.stretch) && clip.stretch > 0.0 ? clip.stretch : 1.0;
    const double session_bpm =
        tempo_at_tick(session.tempo, time::samples_to_tick(session.tempo, clip.start, session.sample_rate));
    const std::string bpm_key = fmt::format("clip.bpm.{}", id);
    const std::string length_key = fmt::format("clip.len0.{}", id);
    const double clip_bpm = source_bpm.value_or(stored_value(session.edit, bpm_key).value_or(session_bpm));
    const double unstretched =
        std::max(stored_value(session.edit, length_key).value_or(static_cast<double>(clip.length) / stretch), 1.0);
    session.edit.values.insert_or_assign(bpm_key, clip_bpm);
    session.edit.values.insert_or_assign(length_key, unstretched);
    const double new_stretch = std::clamp(clip_bpm / session_bpm, 0.05, 20.0);
    const std::int64_t length = std::max<std::int64_t>(base::round_to_i64(unstretched * new_stretch), 1);
    clip.stretch = new_stretch;
    clip.length = length;
    clip.fade_in.len = std::min(clip.fade_in.len, length);
    clip.fade_out.len = std::min(clip.fade_out.len, length);
    Json entry = Json::object();
    add_field(entry, "bpm", json_number(session_bpm));
    add_field(entry, "clip", id);
    add_field(entry, "source_bpm", json_number(clip_bpm));
    add_field(entry, "stretch", json_number(new_stretch));
    entries.push_back(std::move(entry));
  }
  Json answer = Json::object();
  add_field(answer, "clips", std::move(entries));
  return answer;
}

}  // namespace tessaphon::engine
