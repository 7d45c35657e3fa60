#include "tessaphon/engine/score/score_model.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::int64_t kTicksPerSixteenth = 240;
constexpr std::array<std::int64_t, 8> kValues = {16, 12, 8, 6, 4, 3, 2, 1};
// Events past this many never survive the 128-event limit, so a measure stops collecting there.
constexpr std::size_t kEventsKept = kMaxMeasureEvents + 1;

using Pitches = std::vector<std::uint8_t>;

// A stretch during which one set of pitches sounds.
struct NoteSegment {
  std::int64_t start = 0;
  std::int64_t end = 0;
  Pitches pitches;
  Pitches held_in;   // sounding at `start` from earlier notes not struck again there
  Pitches held_out;  // continuing past `end` and not struck again there
};

std::int64_t to_sixteenth(std::int64_t tick) {
  return base::saturating_add(std::max<std::int64_t>(tick, 0), kTicksPerSixteenth / 2) / kTicksPerSixteenth;
}

std::int64_t largest_value_within(std::int64_t remaining) {
  for (const std::int64_t value : kValues) {
    if (value <= remaining) return value;
  }
  return 1;
}

// How many pieces the greedy split of `length` sixteenths gives.
std::int64_t split_count(std::int64_t length) {
  std::int64_t count = length / 16;
  for (std::int64_t rest = length % 16; rest > 0; rest -= largest_value_within(rest)) ++count;
  return count;
}

// Appends `length` sixteenths of a chord (or of a rest, with no pitches) split greedily; the first
// piece takes the incoming ties, the last the outgoing ones, and the pieces between are tied to
// each other. Stops once the measure holds more events than can survive.
void write_value(std::vector<midi::ScoreEvent>& events, std::int64_t length, const Pitches& pitches,
                 const Pitches& incoming, const Pitches& outgoing) {
  bool first = true;
  while (length > 0 && events.size() < kEventsKept) {
    const std::int64_t value = largest_value_within(length);
    length -= value;
    midi::ScoreEvent event;
    event.pitches = pitches;
    event.tie_stop = first ? incoming : pitches;
    event.tie_start = length == 0 ? outgoing : pitches;
    event.sixteenths = static_cast<std::uint32_t>(value);
    events.push_back(std::move(event));
    first = false;
  }
}

void write_rest(std::vector<midi::ScoreEvent>& events, std::int64_t length) { write_value(events, length, {}, {}, {}); }

// A measure that came out with more than 128 events keeps the longest head that, with rests
// filling the rest of the measure, stays within 128.
void limit_events(std::vector<midi::ScoreEvent>& events, std::int64_t measure_length) {
  if (events.size() <= kMaxMeasureEvents) return;
  for (std::size_t k = kMaxMeasureEvents;; --k) {
    std::int64_t taken = 0;
    for (std::size_t i = 0; i < k; ++i) taken += events[i].sixteenths;
    const std::int64_t rest = measure_length - taken;
    if (k == 0 || static_cast<std::int64_t>(k) + split_count(rest) <= static_cast<std::int64_t>(kMaxMeasureEvents)) {
      events.resize(k);
      write_rest(events, rest);
      if (events.size() > kMaxMeasureEvents) events.resize(kMaxMeasureEvents);
      return;
    }
  }
}

struct Boundary {
  std::vector<std::size_t> starts;  // note indices, in entry order
  std::vector<std::size_t> ends;
};

std::vector<NoteSegment> sweep(std::span<const ScoreNote> notes, std::int64_t score_end) {
  std::map<std::int64_t, Boundary> boundaries;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const ScoreNote& note = notes[i];
    if (note.pitch >= 128 || note.end <= 0 || note.start >= score_end || note.start >= note.end) continue;
    boundaries[std::max<std::int64_t>(note.start, 0)].starts.push_back(i);
    boundaries[std::min(note.end, score_end)].ends.push_back(i);
  }

  std::array<std::uint32_t, 128> count{};
  std::size_t distinct = 0;
  std::vector<bool> admitted(notes.size(), false);
  std::vector<NoteSegment> segments;
  const auto struck_at = [&](const Boundary& boundary) {
    std::array<bool, 128> struck{};
    for (const std::size_t i : boundary.starts) struck[notes[i].pitch] = true;
    return struck;
  };

  for (auto at = boundaries.begin(); at != boundaries.end(); ++at) {
    const auto& [position, boundary] = *at;
    for (const std::size_t i : boundary.ends) {
      if (!admitted[i]) continue;
      admitted[i] = false;
      auto& n = count[notes[i].pitch];
      if (n > 0 && --n == 0) --distinct;
    }
    const auto struck_here = struck_at(boundary);
    Pitches held_in;
    for (std::size_t p = 0; p < 128; ++p) {
      if (count[p] != 0 && !struck_here[p]) held_in.push_back(static_cast<std::uint8_t>(p));
    }
    for (const std::size_t i : boundary.starts) {
      auto& n = count[notes[i].pitch];
      if (n == 0 && distinct >= kMaxSoundingPitches) continue;
      if (n++ == 0) ++distinct;
      admitted[i] = true;
    }

    const auto next = std::next(at);
    if (next == boundaries.end() || distinct == 0) continue;
    std::array<std::uint32_t, 128> ending{};
    for (const std::size_t i : next->second.ends) {
      if (admitted[i]) ++ending[notes[i].pitch];
    }
    const auto struck_next = struck_at(next->second);
    NoteSegment segment{position, next->first, {}, std::move(held_in), {}};
    for (std::size_t p = 0; p < 128; ++p) {
      if (count[p] == 0) continue;
      segment.pitches.push_back(static_cast<std::uint8_t>(p));
      if (ending[p] < count[p] && !struck_next[p]) segment.held_out.push_back(static_cast<std::uint8_t>(p));
    }
    segments.push_back(std::move(segment));
  }
  return segments;
}

}  // namespace

midi::ScoreMeta score_header(const ScoreSetup& setup) {
  return midi::ScoreMeta{"Tessaphon", setup.title, setup.composer, setup.bars_per_system, setup.show_track_names};
}

std::vector<ScoreNote> track_score_notes(const tssn::Session& session, const tssn::Track& track) {
  std::vector<ScoreNote> notes;
  for (const auto& clip : active_clips(track)) {
    if (clip.content.kind != tssn::ClipContent::Kind::Midi || clip.muted) continue;
    const std::int64_t clip_start = time::samples_to_tick(session.tempo, clip.start, session.sample_rate);
    const std::int64_t clip_stop = time::samples_to_tick(session.tempo, clip_end(clip), session.sample_rate);
    for (const auto& note : clip.content.sequence.notes) {
      if (notes.size() >= kMaxStaffNotes) return notes;
      const std::int64_t start = base::saturating_add(clip_start, note.start);
      if (start < clip_start || start >= clip_stop || note.length <= 0) continue;
      const std::int64_t end = std::min(base::saturating_add(start, note.length), clip_stop);
      ScoreNote placed{to_sixteenth(start), to_sixteenth(end), note.pitch};
      if (placed.end <= placed.start) placed.end = placed.start + 1;
      notes.push_back(placed);
    }
  }
  return notes;
}

std::vector<ScoreMeasure> build_measure_grid(const time::TempoMapData& tempo, std::int64_t notes_end) {
  const std::int64_t limit = notes_end < 2 ? 1 : notes_end;
  std::vector<ScoreMeasure> grid;
  for (std::int64_t bar = 1; grid.size() < kMaxScoreMeasures; ++bar) {
    const std::int64_t start = time::bar_start_tick(tempo, bar);
    const std::int64_t end = time::bar_start_tick(tempo, bar + 1);
    if (start >= end) break;
    const std::int64_t first = start / kTicksPerSixteenth;
    const std::int64_t last = end / kTicksPerSixteenth;
    if (first == last) continue;
    const time::MeterEvent meter = time::meter_at(tempo, start);
    ScoreMeasure measure{static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last - first),
                         meter.numerator, meter.denominator};
    if (time::meter_bar_ticks(meter) < kTicksPerSixteenth) {
      // A bar shorter than the grid's unit is shown by the length it takes on the grid.
      constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
      measure.numerator = measure.length > kMax ? 1 : static_cast<std::uint32_t>(measure.length);
      measure.denominator = 16;
    }
    grid.push_back(measure);
    if (last >= limit) break;
  }
  return grid;
}

midi::ScorePart staff_from_notes(std::string name, std::span<const ScoreNote> notes,
                                 std::span<const ScoreMeasure> grid) {
  midi::ScorePart staff;
  staff.name = std::move(name);
  if (!notes.empty()) {
    double sum = 0.0;
    for (const auto& note : notes) sum += note.pitch;
    staff.bass_clef = sum / static_cast<double>(notes.size()) < 57.0;
  }
  staff.measures = build_staff_measures(grid, notes);
  return staff;
}

std::vector<midi::ScoreMeasure> build_staff_measures(std::span<const ScoreMeasure> grid,
                                                     std::span<const ScoreNote> notes) {
  std::int64_t score_end = 0;
  if (!grid.empty()) {
    const auto& last = grid.back();
    score_end = base::saturating_add(static_cast<std::int64_t>(last.start), static_cast<std::int64_t>(last.length));
  }
  const auto segments = sweep(notes, score_end);

  std::vector<midi::ScoreMeasure> measures;
  measures.reserve(grid.size());
  auto next_segment = segments.begin();
  for (const auto& measure : grid) {
    const auto start = static_cast<std::int64_t>(measure.start);
    const std::int64_t end = base::saturating_add(start, static_cast<std::int64_t>(measure.length));
    midi::ScoreMeasure staff_measure{{}, measure.numerator, measure.denominator};
    auto& events = staff_measure.events;
    std::int64_t cursor = start;
    // Segments that ended before this measure are behind us for good.
    while (next_segment != segments.end() && next_segment->end <= start) ++next_segment;
    for (auto it = next_segment; it != segments.end() && it->start < end; ++it) {
      if (events.size() > kMaxMeasureEvents) break;
      const std::int64_t from = std::max({it->start, start, cursor});
      const std::int64_t to = std::min(it->end, end);
      if (from >= to) continue;
      if (cursor < from) write_rest(events, from - cursor);
      const Pitches& incoming = it->start >= start ? it->held_in : it->pitches;
      const Pitches& outgoing = it->end <= end ? it->held_out : it->pitches;
      write_value(events, to - from, it->pitches, incoming, outgoing);
      cursor = to;
    }
    if (cursor < end && events.size() <= kMaxMeasureEvents) write_rest(events, end - cursor);
    limit_events(events, end - start);
    measures.push_back(std::move(staff_measure));
  }
  return measures;
}

std::vector<midi::ScorePart> build_score(const tssn::Session& session,
                                    const std::optional<std::vector<std::uint64_t>>& filter) {
  std::vector<const tssn::Track*> tracks;
  std::vector<std::vector<ScoreNote>> notes;
  std::int64_t notes_end = 0;
  for (const auto& track : session.tracks) {
    if (track.kind != tssn::TrackKind::Midi && track.kind != tssn::TrackKind::Instrument) continue;
    if (filter && std::find(filter->begin(), filter->end(), track.id) == filter->end()) continue;
    tracks.push_back(&track);
    notes.push_back(track_score_notes(session, track));
    for (const auto& note : notes.back()) notes_end = std::max(notes_end, note.end);
  }
  const auto grid = build_measure_grid(session.tempo, notes_end);
  std::vector<midi::ScorePart> staves;
  for (std::size_t i = 0; i < tracks.size(); ++i) staves.push_back(staff_from_notes(tracks[i]->name, notes[i], grid));
  return staves;
}

}  // namespace tessaphon::engine
