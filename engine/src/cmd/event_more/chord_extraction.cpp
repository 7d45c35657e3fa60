// Each bar's notes give a pitch-class profile weighted by how long each class sounds in the bar;
// every chord template in every key is scored against it, missing tones and extra tones counting
// against a template and the bass note counting a little for its root.
#include "tessaphon/engine/cmd/event_more/chord_extraction.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/event_more/tick_range.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kChordsCommand = "event.extract_chords";
constexpr std::size_t kMostChords = 2000;
constexpr std::size_t kMostAnalysedBars = 100'000;
constexpr std::uint64_t kMostSoundingNotes = 10'000'000;

constexpr std::array<std::string_view, 12> kPitchNames = {"C", "C#", "D", "Eb", "E", "F",
                                                          "F#", "G", "Ab", "A", "Bb", "B"};

struct ChordTemplate {
  std::string_view suffix;
  std::array<int, 4> intervals;
  int count;
};

constexpr std::array<ChordTemplate, 12> kChordTemplates = {{
    {"", {0, 4, 7, 0}, 3},     {"m", {0, 3, 7, 0}, 3},     {"dim", {0, 3, 6, 0}, 3},
    {"aug", {0, 4, 8, 0}, 3},  {"sus2", {0, 2, 7, 0}, 3},  {"sus4", {0, 5, 7, 0}, 3},
    {"7", {0, 4, 7, 10}, 4},   {"maj7", {0, 4, 7, 11}, 4}, {"m7", {0, 3, 7, 10}, 4},
    {"m7b5", {0, 3, 6, 10}, 4}, {"6", {0, 4, 7, 9}, 4},    {"m6", {0, 3, 7, 9}, 4},
}};

struct HeldNote {
  std::int64_t start = 0;  // ticks on the session's timeline
  std::int64_t end = 0;
  int pitch = 0;
};

std::vector<std::uint64_t> chord_tracks(const tssn::Session& session, const std::vector<std::uint64_t>& given) {
  const auto plays_midi = [](const tssn::Track& t) {
    return t.kind == tssn::TrackKind::Midi || t.kind == tssn::TrackKind::Instrument;
  };
  std::vector<std::uint64_t> kept;
  for (const std::uint64_t id : given) {
    if (const auto* t = tssn::find_track(session.tracks, id); t != nullptr && plays_midi(*t)) kept.push_back(id);
  }
  if (kept.empty()) {
    for (const tssn::Track& t : session.tracks) {
      if (plays_midi(t)) kept.push_back(t.id);
    }
  }
  return kept;
}

std::vector<HeldNote> collect_notes(const tssn::Session& session, const std::vector<std::uint64_t>& tracks) {
  std::vector<HeldNote> notes;
  for (const std::uint64_t id : tracks) {
    for (const tssn::Clip& clip : active_clips(*tssn::find_track(session.tracks, id))) {
      if (clip.content.kind != tssn::ClipContent::Kind::Midi) continue;
      const std::int64_t first = time::samples_to_tick(session.tempo, clip.start, session.sample_rate);
      const std::int64_t last = time::samples_to_tick(session.tempo, clip_end(clip), session.sample_rate);
      for (const midi::Note& n : clip.content.sequence.notes) {
        const std::int64_t start = base::saturating_add(first, n.start);
        const std::int64_t end = std::min(base::saturating_add(start, n.length), last);
        if (start < end) notes.push_back({start, end, n.pitch});
      }
    }
  }
  std::stable_sort(notes.begin(), notes.end(), [](const HeldNote& a, const HeldNote& b) { return a.start < b.start; });
  return notes;
}

// The chord name of a weighted profile, none with fewer than three pitch classes.
std::optional<std::string> name_chord(const std::array<double, 12>& weight, int bass) {
  int classes = 0;
  double total = 0.0;
  double most = 0.0;
  for (const double w : weight) {
    if (w > 0.0) ++classes;
    total += w;
    most = std::max(most, w);
  }
  if (classes < 3) return std::nullopt;
  double best = 0.0;
  int best_root = -1;
  std::size_t best_template = 0;
  for (int root = 0; root < 12; ++root) {
    for (std::size_t t = 0; t < kChordTemplates.size(); ++t) {
      const ChordTemplate& shape = kChordTemplates[t];
      double held = 0.0;
      int missing = 0;
      for (int i = 0; i < shape.count; ++i) {
        const double w = weight[static_cast<std::size_t>((root + shape.intervals[i]) % 12)];
        held += w;
        if (w <= 0.0) ++missing;
      }
      double score = held - (total - held) - 0.6 * missing * most - 0.01 * shape.count * most;
      if (root == bass % 12) score += 0.1 * most;
      if (best_root < 0 || score > best) {
        best = score;
        best_root = root;
        best_template = t;
      }
    }
  }
  std::string name = std::string(kPitchNames[static_cast<std::size_t>(best_root)]);
  name += kChordTemplates[best_template].suffix;
  if (bass % 12 != best_root) {
    name += '/';
    name += kPitchNames[static_cast<std::size_t>(bass % 12)];
  }
  return name;
}

struct ChordMarker {
  std::int64_t at = 0;
  std::string name;
};

}  // namespace

EventMoreOutcome event_extract_chords_command(Engine& engine, const Json& params) {
  const auto range = resolve_tick_range(engine, kChordsCommand, params);
  if (!range) return std::unexpected(range.error());
  const auto given = tracks_from_params(engine, kChordsCommand, params);
  if (!given) return std::unexpected(given.error());
  const tssn::Session& reading = engine.session();
  const auto& map = reading.tempo;
  const std::vector<HeldNote> notes = collect_notes(reading, chord_tracks(reading, *given));

  Json chords = Json::array();
  std::vector<ChordMarker> markers;
  std::optional<std::string> last_name;
  std::vector<HeldNote> sounding;
  std::size_t next = 0;
  std::size_t analysed = 0;
  std::uint64_t sounding_total = 0;
  std::int64_t bar = time::bar_beat_at(map, range->start_tick).bar;
  while (true) {
    const std::int64_t window_start = std::max(time::bar_start_tick(map, bar), range->start_tick);
    const std::int64_t window_end = std::min(time::bar_start_tick(map, base::saturating_add(bar, 1)), range->end_tick);
    if (window_start >= range->end_tick) break;
    while (next < notes.size() && notes[next].start < window_end) sounding.push_back(notes[next++]);
    std::erase_if(sounding, [&](const HeldNote& n) { return n.end <= window_start; });
    if (sounding.empty()) {
      if (next >= notes.size() || chords.size() >= kMostChords) break;
      bar = std::max(base::saturating_add(bar, 1), time::bar_beat_at(map, notes[next].start).bar);
      continue;
    }
    std::array<double, 12> weight{};
    std::optional<int> bass;
    for (const HeldNote& n : sounding) {
      const std::int64_t overlap = std::min(n.end, window_end) - std::max(n.start, window_start);
      if (overlap <= 0) continue;
      weight[static_cast<std::size_t>(n.pitch % 12)] += static_cast<double>(overlap);
      bass = std::min(bass.value_or(n.pitch), n.pitch);
    }
    if (const auto name = bass ? name_chord(weight, *bass) : std::nullopt) {
      const std::int64_t at = time::tick_to_samples(map, window_start, reading.sample_rate);
      Json row = Json::object();
      add_field(row, "at", at);
      add_field(row, "bar", bar);
      add_field(row, "chord", *name);
      chords.push_back(std::move(row));
      if (name != last_name) {
        markers.push_back({at, *name});
        last_name = name;
      }
    }
    ++analysed;
    sounding_total += sounding.size();
    if (chords.size() >= kMostChords || analysed >= kMostAnalysedBars || sounding_total >= kMostSoundingNotes) break;
    bar = base::saturating_add(bar, 1);
  }

  auto& session = engine.session_mut();
  for (ChordMarker& marker : markers) {
    const auto id = tssn::add_memory_location(session, std::move(marker.name), tssn::LocationKind::Marker, marker.at,
                                              marker.at);
    if (!id) return std::unexpected(CommandError::failed(id.error()));
    for (tssn::MemoryLocation& location : session.markers) {
      if (location.id == *id) location.ruler = 2;
    }
  }
  Json result = Json::object();
  add_field(result, "chords", std::move(chords));
  add_field(result, "markers", static_cast<std::uint64_t>(markers.size()));
  return result;
}

}  // namespace tessaphon::engine
