#include "tessaphon/engine/edit/separate_heal.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

std::vector<std::int64_t> cuts_inside(std::span<const std::int64_t> sorted, const tssn::Clip& clip) {
  const auto first = std::upper_bound(sorted.begin(), sorted.end(), clip.start);
  const auto last = std::lower_bound(first, sorted.end(), clip_end(clip));
  return {first, last};
}

// Envelope gain at an offset: 0 dB without points, the end points held outside them.
float envelope_gain(const std::vector<tssn::GainPoint>& points, std::int64_t at) {
  if (points.empty()) return 0.0f;
  return tssn::gain_env_value_at(points, at);
}

bool continues(const tssn::Clip& p, const tssn::Clip& n, std::int64_t start, std::int64_t end) {
  using Kind = tssn::ClipContent::Kind;
  if (p.content.kind != Kind::Audio || n.content.kind != Kind::Audio) return false;
  if (p.content.source != n.content.source) return false;
  std::int64_t distance = base::saturating_sub(n.start, p.start);
  if (std::isfinite(p.stretch) && p.stretch > 0.0 && std::abs(p.stretch - 1.0) >= 1e-9) {
    distance = base::round_to_i64(static_cast<double>(distance) / p.stretch);
  }
  if (n.content.offset != base::saturating_add(p.content.offset, distance)) return false;
  if (n.start < clip_end(p)) return false;
  if (clip_end(p) < start || n.start > end) return false;
  return p.muted == n.muted && std::abs(p.stretch - n.stretch) < 1e-9 && std::abs(p.gain_db - n.gain_db) < 1e-6f;
}

void insert_in_order(std::vector<tssn::GainPoint>& points, tssn::GainPoint point) {
  const auto at = std::upper_bound(points.begin(), points.end(), point.position,
                                   [](std::int64_t pos, const tssn::GainPoint& g) { return pos < g.position; });
  points.insert(at, point);
}

void merge_into(tssn::Clip& p, const tssn::Clip& n) {
  const std::int64_t joint = base::saturating_sub(n.start, p.start);
  const std::int64_t last = base::saturating_sub(p.length, 1);
  if (!p.gain_env.empty() || !n.gain_env.empty()) {
    const float left_gain = envelope_gain(p.gain_env, last);
    const float right_gain = envelope_gain(n.gain_env, 0);
    const std::int64_t old_length = p.length;
    std::erase_if(p.gain_env, [&](const tssn::GainPoint& g) { return g.position >= old_length; });
    for (const auto& g : n.gain_env) {
      if (g.position >= 0) p.gain_env.push_back({base::saturating_add(g.position, joint), g.value});
    }
    if (std::abs(envelope_gain(p.gain_env, joint) - right_gain) > 1e-4f) insert_in_order(p.gain_env, {joint, right_gain});
    if (std::abs(envelope_gain(p.gain_env, last) - left_gain) > 1e-4f) insert_in_order(p.gain_env, {last, left_gain});
  }
  p.length = base::saturating_sub(clip_end(n), p.start);
  p.fade_out = n.fade_out;
}

}  // namespace

std::size_t separate_at_positions(tssn::Session& session, std::uint64_t track,
                                  std::span<const std::int64_t> positions) {
  std::vector<std::int64_t> sorted(positions.begin(), positions.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  std::size_t total = 0;
  for (const auto& clip : read->clips) total += cuts_inside(sorted, clip).size();
  if (total == 0) return 0;
  std::vector<std::uint64_t> ids;
  ids.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto id = tssn::allocate_id(session);
    if (!id) return 0;
    ids.push_back(*id);
  }
  read = find_active_playlist(session, track);
  std::vector<tssn::Clip> clips;
  clips.reserve(read->clips.size() + total);
  for (const auto& clip : read->clips) {
    tssn::Clip rest = clip;
    for (const auto at : cuts_inside(sorted, clip)) {
      auto halves = split_clip(rest, at, ids.back(), session.tempo, session.sample_rate);
      ids.pop_back();
      clips.push_back(std::move(halves->first));
      rest = std::move(halves->second);
    }
    clips.push_back(std::move(rest));
  }
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  playlist->clips = std::move(clips);
  sort_clips_by_start(*playlist);
  return total;
}

std::size_t heal_clips(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end) {
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  std::vector<tssn::Clip> sorted(read->clips.begin(), read->clips.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
  std::vector<tssn::Clip> joined;
  joined.reserve(sorted.size());
  std::size_t joins = 0;
  for (auto& clip : sorted) {
    if (!joined.empty() && continues(joined.back(), clip, start, end)) {
      merge_into(joined.back(), clip);
      ++joins;
    } else {
      joined.push_back(std::move(clip));
    }
  }
  if (joins == 0 && std::equal(joined.begin(), joined.end(), read->clips.begin(), read->clips.end())) return 0;
  active_playlist_mut(session, track)->clips = std::move(joined);
  return joins;
}

}  // namespace tessaphon::engine
