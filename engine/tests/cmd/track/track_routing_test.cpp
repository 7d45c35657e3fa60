// Route texts for inputs and outputs, and channel-format changes.
#include "tessaphon/engine/cmd/track/track_routing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using Route = tssn::OutputTarget;

TEST(TrackRoute, TextsBecomeKeywordsBusesOrHardware) {
  struct Case {
    const char* command;
    Json params;
    Json answer;
    std::size_t busses;  // after the command; the session starts with "Drums"
  };
  const Case cases[] = {
      {"track.output", {{"output", "MASTER"}}, {{"output", "Main"}}, 1},
      {"track.output", {{"output", "Out 1-2"}}, {{"output", "Main"}}, 1},
      {"track.output", {{"output", "NoNe"}}, {{"output", "None"}}, 1},
      {"track.output", {{"output", ""}}, {{"output", "None"}}, 1},
      {"track.output", {{"output", "drums"}}, {{"output", {{"Bus", 1}}}}, 1},
      {"track.output", {{"output", "fx"}}, {{"output", {{"Bus", 5}}}}, 2},
      {"track.output", {{"output", "fx"}, {"create_bus", false}}, {{"output", {{"Hardware", "fx"}}}}, 1},
      {"track.output", {{"output", "fx"}, {"create_bus", "no"}}, {{"output", {{"Bus", 5}}}}, 2},
      {"track.output", {{"output", "ab"}}, {{"output", {{"Bus", 5}}}}, 2},
      {"track.input", {{"input", "In 3"}}, {{"input", {{"Hardware", "In 3"}}}}, 1},
      {"track.input", {{"input", "MIDI:1:*"}}, {{"input", {{"Hardware", "MIDI:1:*"}}}}, 1},
      {"track.input", {{"input", "midi:1:*"}}, {{"input", {{"Bus", 5}}}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    auto session = tssn::new_session();
    (void)tssn::ensure_bus(session, "Drums", {});
    add_test_track(session, tssn::TrackKind::Audio, "A");
    add_test_track(session, tssn::TrackKind::Audio, "B");
    add_test_track(session, tssn::TrackKind::Aux, "C", {tssn::ChannelVariant::Surround51});
    Json params = c.params;
    params["tracks"] = {"A", "B"};
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(track_ok(engine, c.command, params), c.answer);
    const auto& s = engine.session();
    EXPECT_EQ(s.busses.size(), c.busses);
    EXPECT_EQ(s.tracks[0].mixer, s.tracks[1].mixer);
    if (c.busses == 2) EXPECT_EQ(s.busses[1].format, tssn::ChannelFormat{tssn::ChannelVariant::Stereo});
  }
}

TEST(TrackRoute, ANewBusTakesTheFormatOfAFirstAuxTarget) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Aux, "Verb", {tssn::ChannelVariant::Surround51});
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "track.output", {{"track", "Verb"}, {"output", "Stems"}});
  ASSERT_EQ(engine.session().busses.size(), 1u);
  EXPECT_EQ(engine.session().busses[0].name, "Stems");
  EXPECT_EQ(engine.session().busses[0].format, tssn::ChannelFormat{tssn::ChannelVariant::Surround51});
}

TEST(TrackChangeWidth, TheFormatChangesAndThePanFollowsItsDefault) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A", {tssn::ChannelVariant::Stereo});
  session.tracks[0].mixer.inserts.assign(10, std::nullopt);
  session.tracks[0].mixer.inserts[2] = tssn::Insert{"eq"};
  session.tracks[0].mixer.volume_db = -6.0f;
  Engine engine = engine_new(std::move(session));
  const auto& track = [&]() -> const tssn::Track& { return engine.session().tracks[0]; };
  EXPECT_EQ(track_ok(engine, "track.change_width", {{"track", "A"}, {"format", "5.1"}}), Json({{"format", "Surround51"}}));
  EXPECT_TRUE(track().mixer.pan.empty());
  track_ok(engine, "track.change_width", {{"track", "A"}, {"format", "stereo"}});
  EXPECT_EQ(track().mixer.pan, (std::vector<float>{-1.0f, 1.0f}));
  EXPECT_EQ(track().mixer.inserts[2]->plugin, "eq");
  EXPECT_EQ(track().mixer.volume_db, -6.0f);
  EXPECT_EQ(track_ok(engine, "track.change_width", {{"track", "A"}, {"format", "7.1.2"}}), Json({{"format", "Atmos712"}}));
  EXPECT_EQ(track_ok(engine, "track.change_width", {{"track", "A"}, {"format", "3rd order ambisonics"}}),
            Json({{"format", {{"Ambisonics", 3}}}}));
}

}  // namespace
}  // namespace tessaphon::engine
