// Chord names per bar from MIDI clips, through the command entry.
#include "tessaphon/engine/cmd/event_more/chord_extraction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

constexpr std::int64_t kBar = 3840;           // ticks of a 4/4 bar
constexpr std::int64_t kBarSamples = 96000;   // at 120 BPM and 48 kHz

struct Held {
  int pitch;
  std::int64_t start;  // ticks from the clip's start
  std::int64_t length;
};

// A MIDI track holding one clip from the session's start.
tssn::Track keys_track(std::vector<Held> held, std::int64_t clip_bars = 8) {
  auto clip = testing::midi_clip(11, 0, clip_bars * kBarSamples);
  for (const Held& h : held)
    clip.content.sequence.notes.push_back({static_cast<std::uint8_t>(h.pitch), 100, 64, 0, h.start, h.length});
  return testing::track(1, {clip}, tssn::TrackKind::Midi);
}

std::vector<Held> bar_of(std::vector<int> pitches, std::int64_t bar_index) {
  std::vector<Held> out;
  for (const int p : pitches) out.push_back({p, bar_index * kBar, kBar});
  return out;
}

Json chords_over(std::vector<Held> held, std::int64_t bars) {
  auto session = tssn::new_session();
  session.tracks = {keys_track(std::move(held))};
  Engine engine = engine_new(std::move(session));
  return event_ok(engine, "event.extract_chords", {{"start", 0}, {"end", bars * kBarSamples}});
}

TEST(ExtractChords, NamesTheChordOfEachBar) {
  struct Case {
    std::vector<int> pitches;  // the lowest is the bass
    const char* name;
  };
  const Case cases[] = {
      {{60, 64, 67}, "C"},        {{60, 64, 67, 71}, "Cmaj7"}, {{52, 60, 67}, "C/E"},
      {{57, 60, 64, 67}, "Am7"},  {{60, 64, 67, 69}, "C6"},    {{52, 57, 60, 67}, "C6/E"},
      {{55, 57, 60, 64}, "C6/G"}, {{57, 60, 63}, "Adim"}, {{57, 60, 63, 67}, "Am7b5"},
  };
  for (const Case& c : cases) {
    const Json answer = chords_over(bar_of(c.pitches, 0), 1);
    ASSERT_EQ(answer["chords"].size(), 1u) << c.name;
    EXPECT_EQ(answer["chords"][0]["chord"], c.name);
  }
  EXPECT_EQ(chords_over(bar_of({60, 67, 72}, 0), 1), Json({{"chords", Json::array()}, {"markers", 0}}));
}

TEST(ExtractChords, MarksOnlyChangesOnTheSecondRulerAndSkipsEmptyBars) {
  auto held = bar_of({53, 57, 60}, 0);
  for (const auto& h : bar_of({53, 57, 60}, 1)) held.push_back(h);
  for (const auto& h : bar_of({55, 59, 62}, 5)) held.push_back(h);
  auto session = tssn::new_session();
  session.tracks = {keys_track(held), testing::track(2)};
  Engine engine = engine_new(std::move(session));
  // Named audio tracks only: every MIDI track is read.
  const Json answer = event_ok(engine, "event.extract_chords", {{"start", 0}, {"end", 8 * kBarSamples}, {"track", 2}});
  EXPECT_EQ(answer, Json({{"chords",
                           {{{"at", 0}, {"bar", 1}, {"chord", "F"}},
                            {{"at", kBarSamples}, {"bar", 2}, {"chord", "F"}},
                            {{"at", 5 * kBarSamples}, {"bar", 6}, {"chord", "G"}}}},
                          {"markers", 2}}));
  const auto& markers = engine.session().markers;
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[1].name, "G");
  EXPECT_EQ(markers[1].start, 5 * kBarSamples);
  EXPECT_EQ(markers[1].ruler, 2);
  EXPECT_EQ(engine.undo_stack.size(), 1u);
}

TEST(ExtractChords, WindowsFollowTheRangeAndTheClip) {
  // A range from the middle of bar 2 reports bar 2 at the range's start; a note running past the
  // clip's end counts only up to it, and one held across bars counts in the bar between.
  std::vector<Held> held{{48, 0, 3 * kBar}, {52, 0, 3 * kBar}, {55, kBar, 10 * kBar}};
  auto session = tssn::new_session();
  session.tracks = {keys_track(held, 3)};
  Engine engine = engine_new(std::move(session));
  const Json answer = event_ok(engine, "event.extract_chords", {{"start", kBarSamples + kBarSamples / 2}, {"end", 6 * kBarSamples}});
  EXPECT_EQ(answer["chords"], Json({{{"at", kBarSamples + kBarSamples / 2}, {"bar", 2}, {"chord", "C"}},
                                    {{"at", 2 * kBarSamples}, {"bar", 3}, {"chord", "C"}}}));
  EXPECT_EQ(answer["markers"], 1);

  const auto before = engine.shared_session();
  EXPECT_EQ(event_refusal(engine, "event.extract_chords", {{"start", 0}, {"end", 0}}),
            "bad parameters for `event.extract_chords`: select a range on the timeline");
  EXPECT_NE(event_refusal(engine, "event.extract_chords", {{"start", 0}, {"end", 10}, {"track", "Nobody"}}), "<ran>");
  EXPECT_EQ(engine.session(), *before);
}

}  // namespace
}  // namespace tessaphon::engine
