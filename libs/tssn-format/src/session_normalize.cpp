#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/list_order.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/session_reader.hpp"
#include "tessaphon/tssn/track_creation.hpp"
#include "tessaphon/tssn/truncate.hpp"

// Repairs of a session just read. A float the writer found not finite was written as null and
// reads back as NaN; every such field is brought back to a usable value here, so one NaN never
// makes a saved session unopenable or unplayable.
namespace tessaphon::tssn {
namespace {

constexpr std::int64_t kLimit = kPositionLimit;  // 2^40
constexpr std::uint64_t kTopId = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kNameChars = 256;
constexpr std::size_t kCommentChars = 4096;
constexpr std::size_t kAutoNameChars = 227;
constexpr std::uint64_t kMostZeros = 9;

std::int64_t clamp_position(std::int64_t v) {
  return std::clamp(v, -kLimit, kLimit);
}

void clamp_range(Range& r) {
  r.start = clamp_position(r.start);
  r.end = clamp_position(r.end);
}

void normalize_sequence(midi::Sequence& q) {
  for (midi::Note& n : q.notes) {
    n.start = clamp_position(n.start);
    n.length = std::clamp<std::int64_t>(n.length, 1, kLimit);
  }
  for (midi::CtrlEvent& e : q.ctrls) e.tick = clamp_position(e.tick);
}

// Points without a finite value go, the others come into their parameter's range and position
// limits, in position order. The lane operations assume one point per position, so of several
// points at one position the one stored last stays.
void normalize_lane(AutomationLane& lane) {
  const ValueRange range = auto_param_range(lane.param);
  auto& points = lane.points;
  std::erase_if(points, [](const AutomationPoint& p) { return !std::isfinite(p.value); });
  for (AutomationPoint& p : points) {
    p.value = std::clamp(p.value, range.lowest, range.highest);
    p.at = clamp_position(p.at);
  }
  sort_lane_points(lane);
  std::size_t out = 0;
  for (const AutomationPoint& p : points) {
    if (out > 0 && points[out - 1].at == p.at) {
      points[out - 1] = p;
    } else {
      points[out++] = p;
    }
  }
  points.resize(out);
}

void normalize_track(Track& t) {
  clamp_mixer(t.mixer, t.format);
  truncate_to_chars(t.name, kNameChars);
  truncate_to_chars(t.comments, kCommentChars);
  if (t.playlists.empty()) t.playlists.push_back(Playlist{t.name, {}});
  if (t.active_playlist >= t.playlists.size()) t.active_playlist = 0;
  for (Playlist& p : t.playlists) {
    truncate_to_chars(p.name, kNameChars);
    erase_if(p.clips, [](const Clip& c) { return c.length <= 0; });
    for (Clip& c : p.clips) {
      sanitize_clip(c);
      for (GainPoint& g : c.gain_env) {
        if (!std::isfinite(g.value)) g.value = 0.0f;
      }
    }
    sort_playlist_clips(p);
  }
  for (AutomationLane& lane : t.automation) normalize_lane(lane);
}

void repair_grid_value(time::GridValue& value) {
  if (auto* seconds = std::get_if<time::GridSeconds>(&value);
      seconds && !std::isfinite(seconds->seconds)) {
    seconds->seconds = time::GridSeconds{}.seconds;
  }
}

void normalize_edit_state(EditState& e) {
  clamp_range(e.selection);
  clamp_range(e.timeline_selection);
  e.playhead = clamp_position(e.playhead);
  e.pre_roll = clamp_position(e.pre_roll);
  e.post_roll = clamp_position(e.post_roll);
  e.zoom.scroll = clamp_position(e.zoom.scroll);
  const ZoomState fresh;
  if (!(std::isfinite(e.zoom.samples_per_px) && e.zoom.samples_per_px > 0.0))
    e.zoom.samples_per_px = fresh.samples_per_px;
  if (!std::isfinite(e.zoom.waveform_zoom)) e.zoom.waveform_zoom = fresh.waveform_zoom;
  for (std::size_t i = 0; i < e.zoom.presets.size(); ++i) {
    if (!std::isfinite(e.zoom.presets[i])) e.zoom.presets[i] = fresh.presets[i];
  }
  if (e.zoom_toggle && !std::isfinite(e.zoom_toggle->samples_per_px)) {
    e.zoom_toggle->samples_per_px = fresh.samples_per_px;
  }
  repair_grid_value(e.grid);
  repair_grid_value(e.nudge);
  // A named value that is absent takes its reader's own default, which is what a lost value
  // should get.
  std::erase_if(e.values, [](const auto& entry) { return !std::isfinite(entry.second); });
}

void normalize_room_tone(Session& s) {
  if (!s.room_tone) return;
  RoomTone& tone = *s.room_tone;
  const auto source = std::find_if(s.sources.begin(), s.sources.end(),
                                   [&](const Source& x) { return x.id == tone.source; });
  if (source == s.sources.end()) {
    s.room_tone.reset();
    return;
  }
  const auto available = static_cast<std::int64_t>(std::min<std::uint64_t>(source->frames, kLimit));
  if (tone.length <= 0 || tone.offset < 0 || tone.offset >= available) {
    s.room_tone.reset();
    return;
  }
  tone.length = std::min(tone.length, available - tone.offset);
  tone.gain_db = std::isfinite(tone.gain_db) ? std::clamp(tone.gain_db, -144.0f, 36.0f) : 0.0f;
}

void raise_next_id(Session& s) {
  std::optional<std::uint64_t> most =
      largest_id({&s.tracks, s.sources, s.videos, s.busses, s.markers, s.groups});
  if (!s.auto_names.empty()) most = std::max(most.value_or(0), s.auto_names.rbegin()->first);
  if (!most) {
    s.next_id = std::max<std::uint64_t>(s.next_id, 1);
    return;
  }
  const std::uint64_t past = *most == kTopId ? kTopId : *most + 1;
  s.next_id = std::max(s.next_id, past);
}

}  // namespace

void normalize_session(Session& s) {
  // Before anything is dropped, so the ids of dropped clips still count.
  raise_next_id(s);
  truncate_to_chars(s.name, kNameChars);
  truncate_to_chars(s.comments, kCommentChars);
  for (Track& t : s.tracks) normalize_track(t);
  for (MemoryLocation& m : s.markers) {
    m.start = clamp_position(m.start);
    m.end = clamp_position(m.end);
    truncate_to_chars(m.name, kNameChars);
    truncate_to_chars(m.comments, kCommentChars);
  }
  for (KeySignature& key : s.key_signatures) {
    key.first = clamp_position(key.first);
    truncate_to_chars(key.second, kNameChars);
  }
  for (auto& [id, sequence] : s.midi_originals) normalize_sequence(sequence);
  normalize_edit_state(s.edit);
  s.timecode_start = clamp_position(s.timecode_start);
  for (VideoSource& v : s.videos) {
    // A negative zero stays as it is.
    if (!std::isfinite(v.frame_rate) || v.frame_rate < 0.0) v.frame_rate = 0.0;
    if (!std::isfinite(v.duration) || v.duration < 0.0) v.duration = 0.0;
    truncate_to_chars(v.name, kNameChars);
  }
  for (Bus& b : s.busses) truncate_to_chars(b.name, kNameChars);
  for (OutputPath& o : s.outputs) truncate_to_chars(o.name, kNameChars);
  for (Group& g : s.groups) truncate_to_chars(g.name, kNameChars);
  for (Source& x : s.sources) truncate_to_chars(x.name, kNameChars);
  normalize_room_tone(s);

  std::set<std::uint64_t> clip_ids;
  for (const Track& t : s.tracks) {
    for (const Playlist& p : t.playlists) {
      for (const Clip& c : p.clips) clip_ids.insert(c.id);
    }
  }
  std::erase_if(s.midi_originals,
                [&](const auto& entry) { return !clip_ids.contains(entry.first); });
  prune_auto_names(s);
  for (auto& [id, rule] : s.auto_names) {
    truncate_to_chars(rule.name, kAutoNameChars);
    std::size_t name_chars = 0;
    for (std::size_t at = 0; at < rule.name.size(); ++name_chars) base::decode_utf8(rule.name, at);
    truncate_to_chars(rule.suffix, kAutoNameChars - name_chars);
    rule.zeros = std::min(rule.zeros, kMostZeros);
  }
  if (s.sample_rate < 8000 || s.sample_rate > 768000) s.sample_rate = 48000;
  time::normalise_tempo_map(s.tempo);
}

}  // namespace tessaphon::tssn
