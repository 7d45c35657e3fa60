#include "tessaphon/engine/cmd/tab/tab_stops.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/engine/core/argument_lists.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/cmd/tab/transient_positions.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {

namespace {

constexpr float kSensitivity = 0.5f;
// Windows visited per clip beyond the first.
constexpr std::int64_t kMaxExtraWindows = 64;

// One analysis of one track's audio over one span, with everything its result depends on.
struct MemoEntry {
  std::uint64_t track = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::uint32_t sample_rate = 0;
  std::vector<tssn::Clip> clips;  // the clips of the active playlist that overlap the span
  std::vector<std::shared_ptr<const tssn::SourceAudio>> sources;  // compared by identity
  std::vector<std::pair<std::string, double>> effects;  // their clip-effect values
  std::vector<std::int64_t> transients;

  bool same_key(const MemoEntry& other) const {
    return track == other.track && start == other.start && end == other.end &&
           sample_rate == other.sample_rate && clips == other.clips && sources == other.sources &&
           effects == other.effects;
  }
};

struct TransientMemo {
  std::mutex lock;
  std::deque<MemoEntry> entries;  // oldest first
};

TransientMemo& memo() {
  static TransientMemo instance;
  return instance;
}

bool holds_audio(const tssn::Clip& clip) { return clip.content.kind == tssn::ClipContent::Kind::Audio; }

MemoEntry memo_key(const tssn::Session& session, const tssn::Track& track, std::int64_t start,
                   std::int64_t end) {
  MemoEntry key{track.id, start, end, session.sample_rate, {}, {}, {}, {}};
  for (const auto& clip : active_clips(track)) {
    if (!(clip.start < end && clip_end(clip) > start)) continue;
    key.clips.push_back(clip);
    if (holds_audio(clip)) {
      const auto at = session.source_audio.find(clip.content.source);
      key.sources.push_back(at == session.source_audio.end() ? nullptr : at->second);
    }
    const std::string prefix = "clip_fx." + std::to_string(clip.id) + ".";
    for (auto& [name, value] : clip_effect_values(session.edit, clip.id))
      key.effects.emplace_back(prefix + name, value);
  }
  return key;
}

std::vector<std::int64_t> transients_of(const tssn::Session& session, const tssn::Track& track,
                                        std::int64_t start, std::int64_t end,
                                        const TransientDetector& detect) {
  MemoEntry key = memo_key(session, track, start, end);
  TransientMemo& shared = memo();
  {
    std::lock_guard<std::mutex> guard(shared.lock);
    for (const auto& entry : shared.entries) {
      if (entry.same_key(key)) return entry.transients;
    }
  }
  // Detection runs without the lock; another thread may store the same analysis meanwhile,
  // which only costs a duplicate entry.
  key.transients = detect(session, track.id, start, end, kSensitivity);
  std::vector<std::int64_t> found = key.transients;
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.entries.size() >= kTransientMemoLimit) shared.entries.pop_front();
  shared.entries.push_back(std::move(key));
  return found;
}

// |a - b| > limit without overflow.
bool farther_than(std::int64_t a, std::int64_t b, std::int64_t limit) {
  const __int128 distance = static_cast<__int128>(a) - static_cast<__int128>(b);
  return (distance < 0 ? -distance : distance) > limit;
}

// Clip starts, ends and sync points, and with `notes` the edges of MIDI notes inside their clip.
std::vector<std::int64_t> clip_boundaries(const tssn::Session& session,
                                          const std::vector<const tssn::Track*>& tracks, bool notes) {
  std::vector<std::int64_t> positions;
  for (const tssn::Track* track : tracks) {
    for (const auto& clip : active_clips(*track)) {
      const std::int64_t start = clip.start;
      const std::int64_t end = clip_end(clip);
      positions.push_back(start);
      positions.push_back(end);
      if (clip.sync_point > 0 && clip.sync_point < clip.length)
        positions.push_back(base::saturating_add(start, clip.sync_point));
      if (!notes || clip.content.kind != tssn::ClipContent::Kind::Midi) continue;
      const std::int64_t clip_tick = time::samples_to_tick(session.tempo, start, session.sample_rate);
      for (const auto& note : clip.content.sequence.notes) {
        for (const std::int64_t offset : {note.start, base::saturating_add(note.start, note.length)}) {
          const std::int64_t tick = base::saturating_add(clip_tick, offset);
          const std::int64_t at = time::tick_to_samples(session.tempo, tick, session.sample_rate);
          if (start <= at && at < end) positions.push_back(at);
        }
      }
    }
  }
  return positions;
}

std::optional<std::int64_t> nearest(const std::vector<std::int64_t>& positions, bool back,
                                    std::int64_t from) {
  std::optional<std::int64_t> best;
  for (const std::int64_t at : positions) {
    if (back ? at < from && (!best || at > *best) : at > from && (!best || at < *best)) best = at;
  }
  return best;
}

// Walks the audio clips' 10-second windows nearest to `from` first, each clip searching only
// between `from` and the best stop so far, so the first candidate of a clip ends its search and
// the result is the nearest stop overall.
std::optional<std::int64_t> nearest_transient(const tssn::Session& session,
                                              const std::vector<const tssn::Track*>& tracks, bool back,
                                              std::int64_t from, std::optional<std::int64_t> best,
                                              const std::vector<std::int64_t>& boundaries,
                                              const TransientDetector& detect) {
  const double rate = static_cast<double>(session.sample_rate);
  const std::int64_t tolerance = std::abs(base::round_to_i64(0.01 * rate));
  const std::int64_t window = std::max<std::int64_t>(base::round_to_i64(10.0 * rate), 1);
  const std::int64_t margin = base::round_to_i64(0.25 * rate);
  for (const tssn::Track* track : tracks) {
    for (const auto& clip : active_clips(*track)) {
      if (!holds_audio(clip)) continue;
      const std::int64_t cs = clip.start;
      const std::int64_t ce = clip_end(clip);
      std::int64_t lo = 0, hi = 0;
      if (back) {
        lo = best ? std::max(cs, base::saturating_add(*best, 1)) : cs;
        hi = std::min(from, ce);
      } else {
        lo = std::max(cs, base::saturating_add(from, 1));
        hi = best ? std::min(ce, *best) : ce;
      }
      if (lo >= hi) continue;
      const std::int64_t first = base::saturating_sub(lo, cs) / window;
      const std::int64_t last = base::saturating_sub(base::saturating_sub(hi, cs), 1) / window;
      if (last < first) continue;
      const std::int64_t visits = std::min(last - first, kMaxExtraWindows);
      for (std::int64_t k = 0; k <= visits; ++k) {
        const std::int64_t index = back ? last - k : first + k;
        const std::int64_t ws = base::saturating_add(cs, base::saturating_mul(index, window));
        const std::int64_t we = std::min(base::saturating_add(ws, window), ce);
        const auto transients = transients_of(session, *track, base::saturating_sub(ws, margin),
                                              base::saturating_add(we, margin), detect);
        std::optional<std::int64_t> candidate;
        for (const std::int64_t t : transients) {
          if (t < ws || t >= we || t < lo || t >= hi) continue;
          const bool clear = std::all_of(boundaries.begin(), boundaries.end(), [&](std::int64_t at) {
            return farther_than(t, at, tolerance);
          });
          if (clear && (!candidate || (back ? t > *candidate : t < *candidate))) candidate = t;
        }
        if (candidate) {
          best = candidate;
          break;
        }
      }
    }
  }
  return best;
}

Json selection_answer(const tssn::Range& selection) {
  Json range = Json::object();
  range["start"] = selection.start;
  range["end"] = selection.end;
  Json answer = Json::object();
  answer["selection"] = std::move(range);
  return answer;
}

// Writes a new selection the way every tab does: selected clips dropped, the timeline selection
// following when linked.
tssn::EditState& write_selection(Engine& engine, tssn::Range selection) {
  tssn::EditState& edit = engine.session_mut().edit;
  edit.selection = selection;
  edit.selected_clips.clear();
  if (edit.link_timeline_edit) edit.timeline_selection = selection;
  return edit;
}

}  // namespace

std::optional<std::int64_t> find_tab_stop(const tssn::Session& session, bool back, std::int64_t from) {
  return find_tab_stop(session, back, from, transient_positions);
}

std::optional<std::int64_t> find_tab_stop(const tssn::Session& session, bool back, std::int64_t from,
                                          const TransientDetector& detect) {
  const auto& selected = session.edit.selected_tracks;
  std::vector<const tssn::Track*> tracks;
  for (const auto& track : session.tracks) {
    if (std::find(selected.begin(), selected.end(), track.id) != selected.end()) tracks.push_back(&track);
  }
  if (tracks.empty()) return std::nullopt;
  const bool transients = session.edit.tab_to_transient;
  const auto boundaries = clip_boundaries(session, tracks, transients);
  const auto best = nearest(boundaries, back, from);
  if (!transients) return best;
  return nearest_transient(session, tracks, back, from, best, boundaries, detect);
}

void clear_transient_memo() {
  TransientMemo& shared = memo();
  std::lock_guard<std::mutex> guard(shared.lock);
  shared.entries.clear();
}

std::expected<Json, CommandError> edit_tab_command(Engine& engine, const Json& params) {
  const bool back = param_bool_or(params, "back", false);
  const bool extend = param_bool_or(params, "extend", false);
  const tssn::Session& session = engine.session();
  const std::int64_t s = session.edit.selection.start;
  const std::int64_t e = session.edit.selection.end;

  if (!extend) {
    if (const auto at = find_tab_stop(session, back, s)) {
      write_selection(engine, {*at, *at}).playhead = *at;
      engine.transport_requests.push_back(TransportRequest{TransportRequestKind::Locate, *at});
    }
  } else if (!back) {
    if (const auto at = find_tab_stop(session, false, e))
      write_selection(engine, {std::min(s, *at), std::max(s, *at)});
  } else if (const auto at = find_tab_stop(session, true, e); at && *at > s) {
    write_selection(engine, {s, *at});
  } else if (const auto before = find_tab_stop(session, true, s)) {
    write_selection(engine, {std::min(*before, e), std::max(*before, e)});
  }
  return selection_answer(engine.session().edit.selection);
}

}  // namespace tessaphon::engine
