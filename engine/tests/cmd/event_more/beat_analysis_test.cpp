// Beat analysis over generated clicks, through the command entry.
#include "tessaphon/engine/cmd/event_more/beat_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

// Track 1 holds four seconds of short decaying bursts every `spacing` samples from sample 0;
// track 2 is a MIDI track with one clip over the whole span.
Engine clicks_engine(std::int64_t spacing) {
  auto session = tssn::new_session();
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->sample_rate = 48000;
  audio->channels.emplace_back(4 * 48000, 0.0f);
  for (std::int64_t at = 0; at < 4 * 48000; at += spacing) {
    for (std::int64_t i = 0; i < 480 && at + i < 4 * 48000; ++i)
      audio->channels[0][static_cast<std::size_t>(at + i)] =
          static_cast<float>(0.8 * std::exp(-static_cast<double>(i) / 80.0) * ((i % 2) ? 1.0 : -1.0));
  }
  session.source_audio[5] = audio;
  session.sources = {testing::source_record(5, "clicks.wav", "Audio Files/clicks.wav")};
  session.tracks = {testing::track(1, {testing::audio_clip(10, 0, 4 * 48000, 5)}),
                    testing::track(2, {testing::midi_clip(11, 0, 4 * 48000)}, tssn::TrackKind::Midi)};
  session.tracks[0].format = {tssn::ChannelVariant::Mono};
  session.next_id = 100;
  return engine_new(std::move(session));
}

TEST(BeatAnalysis, TempoFromTheOnsetSpacingFoldedIntoItsRange) {
  // Every 250 ms is 240 BPM before folding; every 1.5 s is 40.
  struct Case {
    std::int64_t spacing;
    double bpm;
  };
  for (const Case c : {Case{12000, 120.0}, Case{72000, 80.0}}) {
    Engine engine = clicks_engine(c.spacing);
    const Json answer = event_ok(engine, "event.rove_dedovozod", {{"tracks", {1}}, {"start", 0}, {"end", 4 * 48000}});
    EXPECT_EQ(answer["bpm"], c.bpm) << c.spacing;
    ASSERT_FALSE(answer["beats"].empty());
    EXPECT_EQ(answer["count"], answer["beats"].size());
    EXPECT_EQ(answer["separated"], 0);
    EXPECT_EQ(engine.undo_stack.size(), 1u);  // always a step, even when nothing changed
  }
}

TEST(BeatAnalysis, SplitsEveryNamedTrackAndWritesTheTempo) {
  Engine engine = clicks_engine(12000);
  const Json answer = event_ok(engine, "event.rove_dedovozod",
                               {{"tracks", {1, 2}}, {"start", 0}, {"end", 4 * 48000}, {"separate", true}, {"set_tempo", true}});
  // Every onset inside the clips splits both of them, the MIDI track's too.
  std::size_t inside = 0;
  for (const auto& at : answer["beats"]) inside += at.get<std::int64_t>() > 0 && at.get<std::int64_t>() < 4 * 48000;
  ASSERT_GT(inside, 10u);
  EXPECT_EQ(answer["separated"], 2 * inside);
  EXPECT_EQ(testing::clip_layout(engine.session(), 1).size(), inside + 1);
  EXPECT_EQ(time::tempo_in_force(engine.session().tempo, 0), 120.0);
}

TEST(BeatAnalysis, FewOnsetsAndRefusals) {
  Engine silent = clicks_engine(4 * 48000);  // one burst: no spacing to measure
  const Json one = event_ok(silent, "event.rove_dedovozod", {{"tracks", {1}}, {"start", 0}, {"end", 48000}, {"set_tempo", true}});
  EXPECT_TRUE(one["bpm"].is_null());
  EXPECT_EQ(silent.session().tempo, tssn::new_session().tempo);

  Engine engine = clicks_engine(12000);
  const auto before = engine.shared_session();
  EXPECT_EQ(event_refusal(engine, "event.rove_dedovozod", {{"tracks", {1}}, {"start", 10}, {"end", 10}}),
            "bad parameters for `event.rove_dedovozod`: select a range to analyse");
  EXPECT_EQ(event_refusal(engine, "event.rove_dedovozod", {{"tracks", {1}}, {"start", 0}, {"end", 48000 * 1200 + 1}}),
            "bad parameters for `event.rove_dedovozod`: analyse at most 20 minutes at a time");
  EXPECT_EQ(engine.session(), *before);
}

}  // namespace
}  // namespace tessaphon::engine
