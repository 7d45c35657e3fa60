#include "tessaphon/engine/cmd/health/audio_health.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

std::shared_ptr<const tssn::SourceAudio> health_audio(std::uint32_t rate, std::vector<std::size_t> lengths) {
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->sample_rate = rate;
  for (const auto n : lengths) audio->channels.emplace_back(n, 0.0f);
  return audio;
}

tssn::Session health_session() {
  auto session = tssn::new_session();
  session.sample_rate = 48000;
  session.sources = {testing::source_record(1, "a", "Audio/a.wav")};
  session.source_audio[1] = health_audio(48000, {1000});
  return session;
}

// The codes of the report's issues, in order.
std::vector<std::string> health_codes(const Json& report) {
  std::vector<std::string> codes;
  for (const auto& issue : report["issues"]) codes.push_back(issue["code"].get<std::string>());
  return codes;
}

TEST(AudioHealth, FindsEachProblemOfAClip) {
  struct Case {
    const char* what;
    void (*change)(tssn::Session&, tssn::Clip&);
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"the whole source, exactly", [](tssn::Session&, tssn::Clip&) {}, {}},
      {"one frame too long", [](tssn::Session&, tssn::Clip& c) { c.length = 1001; }, {"source_bounds"}},
      {"negative offset", [](tssn::Session&, tssn::Clip& c) { c.content.offset = -1; c.length = 10; }, {"source_bounds"}},
      {"stretch 0 counts as 1 for bounds", [](tssn::Session&, tssn::Clip& c) { c.stretch = 0.0; }, {"invalid_clip"}},
      {"stretch 2 fits twice the length", [](tssn::Session&, tssn::Clip& c) { c.stretch = 2.0; c.length = 2000; }, {}},
      {"missing source record, then the rest",
       [](tssn::Session& s, tssn::Clip& c) { s.sources.clear(); c.length = 1001; },
       {"missing_source", "source_bounds"}},
      {"audio not loaded", [](tssn::Session& s, tssn::Clip& c) { s.source_audio.clear(); c.length = 5000; },
       {"unavailable_audio"}},
      {"rate mismatch", [](tssn::Session& s, tssn::Clip&) { s.source_audio[1] = health_audio(44100, {1000}); },
       {"sample_rate_mismatch"}},
      {"no frames", [](tssn::Session& s, tssn::Clip&) { s.source_audio[1] = health_audio(48000, {0, 0}); },
       {"empty_audio"}},
      {"uneven channels use the shortest",
       [](tssn::Session& s, tssn::Clip&) { s.source_audio[1] = health_audio(48000, {1000, 999}); },
       {"uneven_channels", "source_bounds"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = health_session();
    auto clip = testing::audio_clip(5, 100, 1000, 1);
    c.change(session, clip);
    session.tracks = {testing::track(1, {clip})};
    const Json report = audio_health_report(session);
    EXPECT_EQ(health_codes(report), c.codes);
    EXPECT_EQ(report["healthy"], c.codes.empty());
    EXPECT_EQ(report["issue_count"], c.codes.size());
  }
}

TEST(AudioHealth, ChecksInactivePlaylistsButMeasuresOnlyActiveOnes) {
  auto session = health_session();
  auto t = testing::track(1, {testing::audio_clip(5, 0, 500, 1), testing::midi_clip(6, 0, 90000)});
  t.name = "Vox";
  t.playlists.push_back(tssn::Playlist{"Vox.01", {testing::audio_clip(7, 48000, 2000, 1)}});
  session.tracks = {t};
  Engine engine = engine_new(session);
  const Json report = testing::track_ok(engine, "session.audio_health");
  EXPECT_EQ(report["audio_clips"], 2);
  EXPECT_EQ(report["active_audio_end_samples"], 500);
  EXPECT_DOUBLE_EQ(report["active_audio_end_seconds"].get<double>(), 500.0 / 48000.0);
  ASSERT_EQ(report["issues"].size(), 1u);
  EXPECT_EQ(report["issues"][0],
            (Json{{"active", false},
                  {"clip", "Clip 7"},
                  {"clip_id", 7},
                  {"code", "source_bounds"},
                  {"message", "Clip extends outside the loaded audio; part will be silent. Trim the clip or replace "
                              "its source."},
                  {"path", "Audio/a.wav"},
                  {"playlist", "Vox.01"},
                  {"source_id", 1},
                  {"track", "Vox"},
                  {"track_id", 1}}));
  EXPECT_EQ(engine.undo_stack.size(), 0u);
}

TEST(AudioHealth, AZeroRateIsTheSessionsOwnIssue) {
  auto session = tssn::new_session();
  session.sample_rate = 0;
  const Json report = audio_health_report(session);
  EXPECT_EQ(report["issues"], Json::array({Json{{"active", true},
                                                {"code", "invalid_sample_rate"},
                                                {"message", "Session sample rate is zero. Set a valid rate in Session "
                                                            "Setup before playback."},
                                                {"track", "Session"}}}));
  EXPECT_TRUE(report["active_audio_end_seconds"].is_null());
  session.sample_rate = 48000;
  const Json healthy = audio_health_report(session);
  EXPECT_EQ(healthy["healthy"], true);
  EXPECT_EQ(healthy["active_audio_end_seconds"], 0.0);
  EXPECT_EQ(healthy["audio_clips"], 0);
}

}  // namespace
}  // namespace tessaphon::engine
