#include "tessaphon/engine/score/score_model.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using P = std::vector<std::uint8_t>;

midi::ScoreEvent rest(std::uint32_t duration) { return midi::ScoreEvent{{}, {}, {}, duration}; }
midi::ScoreEvent chord(P pitches, std::uint32_t duration, P tied_from = {}, P tied_to = {}) {
  return midi::ScoreEvent{std::move(pitches), std::move(tied_to), std::move(tied_from), duration};
}

std::vector<ScoreMeasure> four_four(std::size_t bars) {
  std::vector<ScoreMeasure> grid;
  for (std::size_t i = 0; i < bars; ++i) grid.push_back({i * 16, 16, 4, 4});
  return grid;
}

std::vector<std::uint32_t> durations(const midi::ScoreMeasure& measure) {
  std::vector<std::uint32_t> values;
  for (const auto& event : measure.events) values.push_back(event.sixteenths);
  return values;
}

TEST(ScoreModel, RestsAndChordsSplitGreedily) {
  struct Case {
    std::int64_t start, end;
    std::vector<std::uint32_t> values;
  };
  const Case cases[] = {
      {0, 4, {4, 12}},         // a quarter note, then a dotted-half rest
      {0, 16, {16}},
      {5, 16, {4, 1, 8, 3}},   // rest 5 = 4 + 1; note 11 = 8 + 3
      {0, 7, {6, 1, 8, 1}},    // note 7 = 6 + 1; rest 9 = 8 + 1
      {0, 13, {12, 1, 3}},
  };
  for (const auto& c : cases) {
    const ScoreNote note{c.start, c.end, 60};
    const auto measures = build_staff_measures(four_four(1), std::span(&note, 1));
    EXPECT_EQ(durations(measures[0]), c.values) << c.start << ".." << c.end;
  }
}

TEST(ScoreModel, SplitPiecesAndBarLinesAreTied) {
  const ScoreNote notes[] = {{0, 11, 60}, {14, 20, 64}};
  const auto measures = build_staff_measures(four_four(2), notes);
  EXPECT_THAT(measures[0].events, ElementsAre(chord({60}, 8, {}, {60}), chord({60}, 3, {60}, {}), rest(3),
                                              chord({64}, 2, {}, {64})));
  EXPECT_THAT(measures[1].events, ElementsAre(chord({64}, 4, {64}, {}), rest(12)));
}

TEST(ScoreModel, HeldNotesTieIntoTheNextChordButAgainStruckOnesDoNot) {
  // 60 holds across 62's entry; 64 is struck again while it still sounds.
  const ScoreNote notes[] = {{0, 8, 60}, {4, 8, 62}, {0, 6, 64}, {4, 8, 64}};
  const auto measures = build_staff_measures(four_four(1), notes);
  EXPECT_THAT(measures[0].events, ElementsAre(chord({60, 64}, 4, {}, {60}),  // 64 is struck again at 4
                                              chord({60, 62, 64}, 2, {60}, {60, 62, 64}),
                                              chord({60, 62, 64}, 2, {60, 62, 64}, {}), rest(8)));
}

TEST(ScoreModel, AtMostSixteenPitchesSoundAtOnce) {
  std::vector<ScoreNote> notes;
  for (std::uint8_t p = 40; p < 56; ++p) notes.push_back({0, 4, p});
  notes.push_back({0, 4, 90});  // a 17th pitch is ignored
  notes.push_back({0, 4, 40});  // another note of a sounding pitch is admitted
  notes.push_back({2, 4, 91});
  const auto measures = build_staff_measures(four_four(1), notes);
  const auto& events = measures[0].events;
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].pitches.size(), 16u);
  EXPECT_EQ(events[0].pitches.back(), 55);
  // The refused 91 still marks a boundary at 2; the same chord carries on, tied.
  EXPECT_EQ(events[1].pitches, events[0].pitches);
  EXPECT_EQ(events[1].tie_stop, events[0].pitches);
}

TEST(ScoreModel, AMeasureKeepsAtMost128Events) {
  // 150 one-sixteenth chords in a 150/16 bar: the longest head that, with the rests filling the
  // bar, stays within 128 events is 126 chords and two rests (16 + 8).
  const std::vector<ScoreMeasure> grid = {{0, 150, 150, 16}};
  std::vector<ScoreNote> notes;
  for (std::int64_t i = 0; i < 150; ++i) notes.push_back({i, i + 1, static_cast<std::uint8_t>(60 + i % 2)});
  const auto measures = build_staff_measures(grid, notes);
  const auto& events = measures[0].events;
  ASSERT_EQ(events.size(), 128u);
  std::uint32_t total = 0;
  for (const auto& e : events) total += e.sixteenths;
  EXPECT_EQ(total, 150u);  // the head kept, rests filling the measure
  EXPECT_EQ(events[126].pitches, P{});
  EXPECT_EQ(events[125].pitches, P{61});
}

TEST(ScoreModel, MeasureGridFollowsTheMeterMap) {
  auto tempo = time::default_tempo_map();
  EXPECT_THAT(build_measure_grid(tempo, 0), ElementsAre(ScoreMeasure{0, 16, 4, 4}));
  EXPECT_EQ(build_measure_grid(tempo, 17).size(), 2u);
  EXPECT_EQ(build_measure_grid(tempo, 32).size(), 2u);
  EXPECT_EQ(build_measure_grid(tempo, 1'000'000).size(), kMaxScoreMeasures);

  ASSERT_TRUE(time::set_meter_at(tempo, 3840, 3, 8));
  EXPECT_THAT(build_measure_grid(tempo, 30), ElementsAre(ScoreMeasure{0, 16, 4, 4}, ScoreMeasure{16, 6, 3, 8},
                                                         ScoreMeasure{22, 6, 3, 8, }, ScoreMeasure{28, 6, 3, 8}));
  auto tiny = time::default_tempo_map();
  ASSERT_TRUE(time::set_meter_at(tiny, 0, 1, 64));  // a 60-tick bar
  const auto grid = build_measure_grid(tiny, 3);
  ASSERT_FALSE(grid.empty());
  EXPECT_EQ(grid[0], (ScoreMeasure{0, 1, 1, 16}));  // bars sharing a sixteenth are skipped
}

TEST(ScoreModel, StavesOfMidiAndInstrumentTracks) {
  auto session = tssn::new_session();
  auto midi_clip = testing::midi_clip(10, 0, 192000);  // two bars at 120 BPM
  midi_clip.content.sequence.notes = {midi::Note{48, 100, 64, 0, 0, 960},
                                 midi::Note{50, 100, 64, 0, 3840, 10},   // a tenth of a sixteenth: one sixteenth
                                 midi::Note{70, 100, 64, 0, 10000, 10}};  // after the clip's end
  auto muted = testing::midi_clip(11, 0, 96000);
  muted.muted = true;
  muted.content.sequence.notes = {midi::Note{90, 100, 64, 0, 0, 960}};
  session.tracks = {testing::track(1, {midi_clip, muted}, tssn::TrackKind::Midi),
                    testing::track(2, {testing::audio_clip(12, 0, 1000)}, tssn::TrackKind::Audio),
                    testing::track(3, {muted}, tssn::TrackKind::Instrument)};
  const auto staves = build_score(session);
  ASSERT_EQ(staves.size(), 2u);
  EXPECT_EQ(staves[0].name, "Track 1");
  EXPECT_TRUE(staves[0].bass_clef);  // mean 49
  ASSERT_EQ(staves[0].measures.size(), 2u);
  EXPECT_THAT(staves[0].measures[1].events, ElementsAre(chord({50}, 1), rest(12), rest(3)));
  EXPECT_FALSE(staves[1].bass_clef);  // no notes: treble
  EXPECT_THAT(staves[1].measures[0].events, ElementsAre(rest(16)));
  EXPECT_EQ(build_score(session, std::vector<std::uint64_t>{3}).size(), 1u);

  // The staves are the writers' own records: they export as they are.
  const auto meta = score_header(ScoreSetup{"Etude", "", 4, true});
  const auto xml = midi::export_score_musicxml(staves, meta, midi::kScoreMaxBytes);
  ASSERT_TRUE(xml.has_value()) << xml.error();
  EXPECT_NE(xml->find("<score-part id=\"P1\"><part-name>Track 1</part-name></score-part>"), std::string::npos);
  EXPECT_NE(xml->find("<clef><sign>F</sign><line>4</line></clef>"), std::string::npos);
  EXPECT_TRUE(midi::export_score_svg(staves, meta, midi::kScoreMaxBytes).has_value());
}

TEST(ScoreModel, ClefByMeanPitchAndNoteRounding) {
  const std::vector<ScoreMeasure> grid = four_four(1);
  EXPECT_TRUE(staff_from_notes("a", std::vector<ScoreNote>{{0, 1, 56}, {0, 1, 57}, {0, 1, 57}, {0, 1, 57},
                                                           {0, 1, 57}, {0, 1, 57}, {0, 1, 57}, {0, 1, 57},
                                                           {0, 1, 57}, {0, 1, 57}},
                               grid)
                  .bass_clef);  // 56.9
  EXPECT_FALSE(staff_from_notes("b", std::vector<ScoreNote>{{0, 1, 57}}, grid).bass_clef);

  auto session = tssn::new_session();
  auto clip = testing::midi_clip(1, 0, 48000);
  clip.content.sequence.notes = {midi::Note{60, 1, 0, 0, 120, 10}, midi::Note{61, 1, 0, 0, 119, 10}};
  session.tracks = {testing::track(1, {clip}, tssn::TrackKind::Midi)};
  EXPECT_THAT(track_score_notes(session, session.tracks[0]),
              ElementsAre(ScoreNote{1, 2, 60}, ScoreNote{0, 1, 61}));
}

TEST(ScoreModel, HeaderCopiesTheSetup) {
  const ScoreSetup setup{"Suite", "Someone", 6, false};
  EXPECT_EQ(score_header(setup), (midi::ScoreMeta{"Tessaphon", "Suite", "Someone", 6, false}));
}

}  // namespace
}  // namespace tessaphon::engine
