// `track.new`: rows of counts, kinds, formats, names, timebases and instruments.
#include "tessaphon/engine/cmd/track/track_creation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/tssn/channel_format.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::track_ok;
using testing::track_names;
using testing::track_refusal;
using testing::track_with_id;

struct NewTracksCase {
  const char* what;
  Json params;
  std::vector<std::string> names;  // of the created tracks, in creation order
  tssn::TrackKind kind;
  tssn::ChannelFormat format;
};

TEST(TrackNew, RowsMakeTracksOfTheirKindFormatAndName) {
  using K = tssn::TrackKind;
  using V = tssn::ChannelVariant;
  const NewTracksCase cases[] = {
      {"nothing given", Json::object(), {"Audio 1"}, K::Audio, {V::Mono}},
      {"an aux", {{"kind", "aux"}}, {"Aux 1"}, K::Aux, {V::Stereo}},
      {"a label in any case", {{"kind", "routing folder TRACK"}}, {"Folder 1"}, K::Folder, {V::Stereo}},
      {"a MIDI track stays mono", {{"kind", "midi"}, {"format", "5.1"}}, {"MIDI 1"}, K::Midi, {V::Mono}},
      {"a format with blanks", {{"format", " 5.1 "}}, {"Audio 1"}, K::Audio, {V::Surround51}},
      {"ambisonics", {{"kind", "aux"}, {"format", "3rd order ambisonics"}}, {"Aux 1"}, K::Aux, {V::Ambisonics, 3}},
      {"a count of 0", {{"count", 0}}, {"Audio 1"}, K::Audio, {V::Mono}},
      {"a negative count", {{"count", -5}}, {"Audio 1"}, K::Audio, {V::Mono}},
      {"a count of 2.5", {{"count", 2.5}}, {"Audio 1", "Audio 2", "Audio 3"}, K::Audio, {V::Mono}},
      {"a count as text", {{"count", "3"}}, {"Audio 1"}, K::Audio, {V::Mono}},
      {"a name made unique", {{"name", "Vox"}, {"count", 3}}, {"Vox", "Vox 1", "Vox 2"}, K::Audio, {V::Mono}},
      {"a name kept untrimmed", {{"name", " Vox "}}, {" Vox "}, K::Audio, {V::Mono}},
      {"a kind that is not a text", {{"kind", 3}}, {"Audio 1"}, K::Audio, {V::Mono}},
      {"rows", {{"rows", {{{"kind", "vca"}}, {{"kind", "video"}, {"count", 2}}}}}, {"VCA 1", "Video", "Video 1"}, K::Vca, {V::Mono}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine = engine_new(tssn::new_session());
    const Json answer = track_ok(engine, "track.new", c.params);
    const auto& session = engine.session();
    EXPECT_EQ(track_names(session), c.names);
    ASSERT_EQ(answer["tracks"].size(), c.names.size());
    std::vector<std::uint64_t> ids = answer["tracks"].get<std::vector<std::uint64_t>>();
    EXPECT_EQ(session.edit.selected_tracks, ids);
    const tssn::Track& first = track_with_id(session, ids.front());
    EXPECT_EQ(first.kind, c.kind);
    EXPECT_EQ(first.format, c.format);
    EXPECT_EQ(engine.undo_stack.size(), 1u);
    EXPECT_EQ(engine.undo_stack.back().title, "New...");
  }
}

TEST(TrackNew, NewTracksGetTheirKindsSetup) {
  Engine engine = engine_new(tssn::new_session());
  const Json answer = track_ok(engine, "track.new",
                               {{"rows",
                                 {{{"kind", "audio"}, {"format", "stereo"}, {"timebase", "ticks"}},
                                  {{"kind", "instrument"}, {"timebase", "Ticks"}},
                                  {{"kind", "instrument"}, {"instrument", "sampler"}, {"timebase", 1}},
                                  {{"kind", "audio"}, {"instrument", "sampler"}},
                                  {{"kind", "folder"}, {"count", 2}}}}});
  const auto ids = answer["tracks"].get<std::vector<std::uint64_t>>();
  ASSERT_EQ(ids.size(), 6u);
  const auto& s = engine.session();
  const tssn::Track& audio = track_with_id(s, ids[0]);
  EXPECT_EQ(audio.mixer.input, tssn::OutputTarget::to_hardware("In 1-2"));
  EXPECT_TRUE(audio.ticks_timebase);
  const tssn::Track& synth = track_with_id(s, ids[1]);
  ASSERT_TRUE(synth.instrument.has_value());
  EXPECT_EQ(synth.instrument->plugin, "subtractive_synth");
  EXPECT_EQ(synth.instrument->preset, "<factory default>");
  EXPECT_FALSE(synth.ticks_timebase);  // only the exact text "ticks" selects ticks
  EXPECT_EQ(track_with_id(s, ids[2]).instrument->plugin, "sampler");
  EXPECT_FALSE(track_with_id(s, ids[3]).instrument.has_value());
  EXPECT_EQ(track_with_id(s, ids[3]).mixer.input, tssn::OutputTarget::to_hardware("In 1"));

  ASSERT_EQ(s.busses.size(), 2u);
  EXPECT_EQ(s.busses[0].name, "Folder 1 Bus");
  EXPECT_EQ(s.busses[1].name, "Folder 2 Bus");
  EXPECT_EQ(track_with_id(s, ids[4]).mixer.input, tssn::OutputTarget::to_bus(s.busses[0].id));
  EXPECT_EQ(track_with_id(s, ids[5]).mixer.input, tssn::OutputTarget::to_bus(s.busses[1].id));
  EXPECT_EQ(s.busses[0].format, tssn::ChannelFormat{tssn::ChannelVariant::Stereo});
}

TEST(TrackNew, AFolderWhoseBusNameIsTakenGetsTheNextNumber) {
  auto session = tssn::new_session();
  (void)tssn::ensure_bus(session, "Drums Bus", {tssn::ChannelVariant::Stereo});
  (void)tssn::ensure_bus(session, "Drums Bus 2", {tssn::ChannelVariant::Stereo});
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "track.new", {{"kind", "folder"}, {"name", "Drums"}});
  ASSERT_EQ(engine.session().busses.size(), 3u);
  EXPECT_EQ(engine.session().busses.back().name, "Drums Bus 3");
}

TEST(TrackNew, TracksGoBeforeTheMasterAndOneRequestMakesAtMost128) {
  auto session = tssn::new_session();
  testing::add_test_track(session, tssn::TrackKind::Master, "Master", {tssn::ChannelVariant::Stereo});
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "track.new", {{"count", 500}});
  EXPECT_EQ(engine.session().tracks.size(), 129u);
  EXPECT_EQ(engine.session().tracks.back().kind, tssn::TrackKind::Master);
  EXPECT_EQ(engine.session().edit.selected_tracks.size(), 128u);

  Engine rows = engine_new(tssn::new_session());
  track_ok(rows, "track.new", {{"rows", {{{"count", 100}}, {{"count", 28}}}}});
  EXPECT_EQ(rows.session().tracks.size(), 128u);
}

TEST(TrackNew, RefusalsLeaveSessionRevisionAndUndoAsTheyWere) {
  const std::vector<Json> too_many(129, Json::object());
  const std::pair<Json, const char*> cases[] = {
      {{{"rows", 3}}, "bad parameters for `track.new`: `rows` must be an array"},
      {{{"rows", Json::array()}}, "bad parameters for `track.new`: `rows` must contain 1\u2013128 rows"},
      {{{"rows", too_many}}, "bad parameters for `track.new`: `rows` must contain 1\u2013128 rows"},
      {{{"rows", {1}}}, "bad parameters for `track.new`: each row must be an object without nested rows"},
      {{{"rows", {{{"rows", Json::array()}}}}}, "bad parameters for `track.new`: each row must be an object without nested rows"},
      {{{"rows", {{{"count", 100}}, {{"count", 29}}}}}, "bad parameters for `track.new`: a single creation is limited to 128 tracks"},
      {{{"rows", {{{"kind", "audio"}}, {{"kind", "banjo"}}}}}, "bad parameters for `track.new`: unknown kind `banjo`"},
      {{{"format", "7.3"}}, "bad parameters for `track.new`: unknown format `7.3`"},
  };
  for (const auto& [params, refusal] : cases) {
    SCOPED_TRACE(params.dump());
    auto session = tssn::new_session();
    testing::add_test_track(session, tssn::TrackKind::Audio, "Kept");
    Engine engine = engine_new(std::move(session));
    track_ok(engine, "track.rename", {{"track", "Kept"}, {"name", "Still"}});
    const SharedSession before = engine.shared_session();
    const auto revision = engine.revision();
    EXPECT_EQ(track_refusal(engine, "track.new", params), refusal);
    EXPECT_EQ(engine.shared_session(), before);
    EXPECT_EQ(engine.revision(), revision);
    EXPECT_EQ(engine.undo_stack.size(), 1u);
  }
}

}  // namespace
}  // namespace tessaphon::engine
