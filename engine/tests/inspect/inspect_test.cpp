#include "tessaphon/engine/inspect/inspect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/inspect/display_names.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/undo.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::midi_clip;

TEST(DisplayNames, ShowTheTextsPeopleRead) {
  using tssn::ChannelVariant;
  struct Case {
    tssn::ChannelFormat format;
    std::string_view text;
  };
  const Case formats[] = {
      {{ChannelVariant::Lcr, 0}, "LCR"},
      {{ChannelVariant::Sdds71, 0}, "7.1 SDDS"},
      {{ChannelVariant::Atmos714, 0}, "7.1.4"},
      {{ChannelVariant::Atmos916, 0}, "9.1.6"},
      {{ChannelVariant::Ambisonics, 3}, "3rd Order Ambisonics"},
      {{ChannelVariant::Ambisonics, 7}, "7th Order Ambisonics"},
      {{ChannelVariant::Ambisonics, 0}, "7th Order Ambisonics"},   // outside 1..7
      {{ChannelVariant::Ambisonics, 12}, "7th Order Ambisonics"},
  };
  for (const auto& c : formats) EXPECT_EQ(channel_format_display_name(c.format), c.text) << c.text;
  EXPECT_EQ(timecode_rate_name(time::FrameRate::Fps29_97Drop), "29.97 Drop");
  EXPECT_EQ(timecode_rate_name(time::FrameRate::Fps59_94Drop), "59.94 Drop");
  EXPECT_EQ(timecode_rate_name(time::FrameRate::Fps120), "120");
  EXPECT_EQ(automation_mode_display_name(tssn::AutomationMode::TouchLatch), "touch/latch");
  EXPECT_EQ(track_kind_name(tssn::TrackKind::Instrument), "instrument");
  EXPECT_EQ(track_height_name({tssn::TrackHeight::Kind::Custom, 77}), "custom");
  EXPECT_EQ(track_height_name({tssn::TrackHeight::Kind::Fit, 10}), "fit to window");
  EXPECT_EQ(bit_depth_name(tssn::BitDepth::Float32), "Float32");
}

tssn::Insert plugin(std::string id) {
  tssn::Insert insert;
  insert.plugin = std::move(id);
  return insert;
}

tssn::Session session_with_track(tssn::Track track) {
  tssn::Session session = tssn::new_session();
  session.tracks.push_back(std::move(track));
  return session;
}

TEST(InspectTrack, ListsUsedSlotsByTheirPositionAmongAllSlots) {
  auto track = testing::track(1);
  track.mixer.inserts.assign(10, std::nullopt);
  track.mixer.inserts[0] = plugin("eq");
  track.mixer.inserts[0]->params = {{"gain", 2.5f}};
  track.mixer.inserts[3] = plugin("comp");
  track.mixer.inserts[3]->bypass = true;
  track.mixer.sends.assign(10, std::nullopt);
  tssn::SendSlot send;
  send.target = tssn::OutputTarget::to_bus(9);
  send.level_db = -6.0f;
  track.mixer.sends[7] = send;
  const auto session = session_with_track(track);

  const Json summary = inspect_track(session, session.tracks[0], InspectDetail::Summary);
  ASSERT_EQ(summary["inserts"].size(), 2u);
  EXPECT_EQ(summary["inserts"][0]["slot"], 0);
  EXPECT_EQ(summary["inserts"][1]["slot"], 3);
  EXPECT_EQ(summary["inserts"][1]["bypass"], true);
  EXPECT_TRUE(summary["inserts"][0]["params"].is_null());
  ASSERT_EQ(summary["sends"].size(), 1u);
  EXPECT_EQ(summary["sends"][0]["slot"], 7);
  EXPECT_EQ(summary["sends"][0]["target"], Json::parse(R"({"Bus": 9})"));
  EXPECT_EQ(summary["sends"][0]["level_db"], -6.0);

  const Json full = inspect_track(session, session.tracks[0], InspectDetail::Full);
  EXPECT_EQ(full["inserts"][0]["params"], Json::parse(R"({"gain": 2.5})"));
}

TEST(InspectTrack, ActivePlaylistPastTheEndGivesNoClips) {
  auto track = testing::track(1, {audio_clip(5, 0, 10)});
  track.playlists.push_back(tssn::Playlist{"Second", {}});
  track.active_playlist = 2;
  const auto session = session_with_track(track);
  const Json record = inspect_track(session, session.tracks[0], InspectDetail::Summary);
  EXPECT_TRUE(record["playlist"].is_null());
  EXPECT_EQ(record["clips"], Json::array());
  EXPECT_EQ(record["playlists"], 2);
}

TEST(InspectTrack, AutomationLanesOptionalKeysAndNonFiniteNumbers) {
  auto track = testing::track(1);
  tssn::AutomationLane empty;
  empty.param.kind = tssn::AutoParam::Kind::Mute;
  tssn::AutomationLane volume;
  for (int i = 0; i < 5; ++i) volume.points.push_back({i * 100, -1.0f * static_cast<float>(i)});
  track.automation = {empty, volume};
  track.mixer.volume_db = std::numeric_limits<float>::quiet_NaN();
  track.mixer.pan = {-1.0f, std::numeric_limits<float>::infinity()};
  const auto session = session_with_track(track);

  const Json summary = inspect_track(session, session.tracks[0], InspectDetail::Summary);
  ASSERT_EQ(summary["automation"].size(), 1u);  // the lane without points is left out
  EXPECT_EQ(summary["automation"][0]["param"], "volume");
  EXPECT_EQ(summary["automation"][0]["points"], 5);
  EXPECT_TRUE(summary["volume_db"].is_null());
  EXPECT_EQ(summary["pan"], Json::parse("[-1.0, null]"));
  EXPECT_FALSE(summary.contains("comments"));
  EXPECT_FALSE(summary.contains("instrument"));

  const Json full = inspect_track(session, session.tracks[0], InspectDetail::Full);
  EXPECT_EQ(full["automation"][0]["points"][4], Json::parse(R"({"at": 400, "value": -4.0})"));

  auto annotated = track;
  annotated.comments = "lead";
  annotated.instrument = plugin("sampler");
  const Json with_keys = inspect_track(session, annotated, InspectDetail::Summary);
  EXPECT_EQ(with_keys["comments"], "lead");
  EXPECT_EQ(with_keys["instrument"], "sampler");
}

TEST(InspectClip, TimesEndsLocksAndKindKeys) {
  tssn::Session session = tssn::new_session();
  auto at_one_second = audio_clip(1, 48000, 100, 4);
  at_one_second.time_locked = true;
  at_one_second.gain_env = {{0, -3.0f}, {50, std::numeric_limits<float>::quiet_NaN()}};
  const Json audio = inspect_clip(session, at_one_second);
  EXPECT_EQ(audio["start_time"], "0:01.000");
  EXPECT_EQ(audio["end"], 48100);
  EXPECT_EQ(audio["locked"], true);
  EXPECT_EQ(audio["source"], 4);
  EXPECT_EQ(audio["gain_envelope"], Json::parse("[[0, -3.0], [50, null]]"));
  EXPECT_FALSE(audio.contains("notes"));

  auto overflowing = audio_clip(2, std::numeric_limits<std::int64_t>::max() - 5, 100);
  EXPECT_EQ(inspect_clip(session, overflowing)["end"], std::numeric_limits<std::int64_t>::max());

  auto before_zero = audio_clip(3, 0, 10);
  before_zero.start = -(62 * 48000 + 24000);
  EXPECT_EQ(inspect_clip(session, before_zero)["start_time"], "-1:02.500");

  const Json plain = inspect_clip(session, audio_clip(4, 0, 10));
  EXPECT_FALSE(plain.contains("gain_envelope"));
  EXPECT_EQ(plain["locked"], false);

  auto midi = midi_clip(5, 0, 10);
  midi.content.sequence.notes = {{60, 100, 64, 0, 0, 5}, {62, 90, 0, 1, 5, 5}};
  const Json midi_record = inspect_clip(session, midi);
  EXPECT_EQ(midi_record["notes"], 2);
  EXPECT_FALSE(midi_record.contains("source"));
  EXPECT_FALSE(midi_record.contains("offset"));
}

TEST(InspectClip, LookupSearchesOnlyActivePlaylists) {
  auto first = testing::track(1, {audio_clip(10, 0, 10)});
  first.playlists.push_back(tssn::Playlist{"Alt", {audio_clip(11, 0, 10)}});
  auto midi = midi_clip(12, 0, 10);
  midi.content.sequence.notes = {{60, 100, 64, 2, 3, 4}};
  auto second = testing::track(2, {midi});
  tssn::Session session = tssn::new_session();
  session.tracks = {first, second};

  EXPECT_FALSE(inspect_clip_by_id(session, 11));  // on a playlist that is not active
  EXPECT_FALSE(inspect_clip_by_id(session, 99));
  const auto found = inspect_clip_by_id(session, 12);
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)["track"], 2);
  EXPECT_EQ((*found)["note_list"],
            Json::parse(R"([{"pitch":60,"velocity":100,"release_velocity":64,"channel":2,"start":3,"length":4}])"));
  EXPECT_FALSE(inspect_clip_by_id(session, 10)->contains("note_list"));
}

TEST(InspectSession, NewSessionHasNoPathNoChangesAndNoHistory) {
  Engine engine = engine_new(tssn::new_session());
  const Json record = inspect_session(engine, InspectDetail::Summary);
  EXPECT_TRUE(record["path"].is_null());
  EXPECT_EQ(record["dirty"], false);
  EXPECT_TRUE(record["undo"].is_null());
  EXPECT_TRUE(record["redo"].is_null());
  EXPECT_EQ(record["bit_depth"], "Int24");
  EXPECT_EQ(record["frame_rate"], "30");
  EXPECT_EQ(record["tempo"], Json::parse(R"([{"tick": 0, "bpm": 120.0}])"));
  EXPECT_EQ(record["meter"], Json::parse(R"([{"tick": 0, "numerator": 4, "denominator": 4}])"));
  EXPECT_EQ(record["main_format"], "Stereo");
  EXPECT_EQ(record["transport"], Json::parse(R"({"playing": false, "recording": false, "position": 0})"));
}

TEST(InspectSession, AnUndoneEditReadsAsUnchanged) {
  Engine engine = engine_new(tssn::new_session());
  auto previous = engine.shared_session();
  engine.session_mut().name = "Changed";
  push_undo(engine, "Rename Session", previous);
  const Json edited = inspect_session(engine, InspectDetail::Summary);
  EXPECT_EQ(edited["dirty"], true);
  EXPECT_EQ(edited["undo"], "Rename Session");
  ASSERT_TRUE(undo(engine));
  const Json undone = inspect_session(engine, InspectDetail::Summary);
  EXPECT_EQ(undone["dirty"], false);
  EXPECT_TRUE(undone["undo"].is_null());
  EXPECT_EQ(undone["redo"], "Rename Session");
}

TEST(InspectSession, MainFormatFollowsTheFirstOutputPath) {
  using tssn::ChannelVariant;
  struct Case {
    std::vector<tssn::ChannelFormat> outputs;
    std::string_view shown;
  };
  const Case cases[] = {
      {{}, "Stereo"},
      {{{ChannelVariant::Atmos714, 0}, {ChannelVariant::Mono, 0}}, "7.1.4"},
      {{{ChannelVariant::Mono, 0}}, "Stereo"},
      {{{ChannelVariant::Ambisonics, 3}}, "3rd Order Ambisonics"},  // 16 channels
      {{{ChannelVariant::Ambisonics, 5}}, "Stereo"},
  };
  for (const auto& c : cases) {
    tssn::Session session = tssn::new_session();
    session.outputs.clear();
    for (const auto format : c.outputs) session.outputs.push_back({"Out", 1, format});
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(inspect_session(engine, InspectDetail::Summary)["main_format"], c.shown) << c.shown;
  }
}

TEST(InspectSession, SummariesOfTheSessionLists) {
  tssn::Session session = tssn::new_session();
  auto track = testing::track(1, {audio_clip(2, 100, 400, 3)});
  session.tracks = {track};
  session.busses = {{7, "Verb", {tssn::ChannelVariant::Surround51, 0}}};
  tssn::MemoryLocation marker;
  marker.id = 8;
  marker.number = 2;
  marker.name = "Verse";
  marker.kind = tssn::LocationKind::Selection;
  marker.start = 10;
  marker.end = 20;
  session.markers = {marker};
  tssn::Group group;
  group.id = 9;
  group.name = "Drums";
  group.letter = U'é';
  group.members = {1};
  group.active = true;
  session.groups = {group};
  tssn::Source source;
  source.id = 3;
  source.name = "Kick";
  source.path = "Audio Files/Kick.wav";
  source.channels = 1;
  source.frames = 400;
  session.sources = {source};
  session.edit.selected_clips = {2};
  Engine engine = engine_new(std::move(session));
  const Json record = inspect_session(engine, InspectDetail::Summary);
  EXPECT_EQ(record["length_samples"], 500);
  EXPECT_EQ(record["busses"], Json::parse(R"([{"id": 7, "name": "Verb", "format": "5.1"}])"));
  EXPECT_EQ(record["markers"][0]["kind"], "Selection");
  EXPECT_EQ(record["groups"][0]["letter"], "é");
  EXPECT_EQ(record["groups"][0]["members"], Json::parse("[1]"));
  EXPECT_EQ(record["sources"][0]["loaded"], false);
  EXPECT_EQ(record["selection"]["clips"], Json::parse("[2]"));
  EXPECT_EQ(record["tracks"][0]["clips"][0]["id"], 2);
  EXPECT_EQ(record["edit_mode"], "Slip");
  EXPECT_EQ(record["tool"], "Smart");
}

TEST(InspectSession, OnlyTheExactTextFullAsksForFullDetail) {
  struct Case {
    const char* params;
    InspectDetail detail;
  };
  const Case cases[] = {
      {R"({"detail": "full"})", InspectDetail::Full},
      {R"({"detail": "Full"})", InspectDetail::Summary},
      {R"({"detail": "summary"})", InspectDetail::Summary},
      {R"({})", InspectDetail::Summary},
      {R"(null)", InspectDetail::Summary},
  };
  for (const auto& c : cases) EXPECT_EQ(inspect_detail_from_params(Json::parse(c.params)), c.detail) << c.params;

  tssn::Session session = tssn::new_session();
  auto track = testing::track(1);
  tssn::AutomationLane lane;
  lane.points = {{0, 1.0f}, {10, 2.0f}};
  track.automation = {lane};
  session.tracks = {track};
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(inspect_session_json(engine, Json::parse(R"({"detail": "Full"})"))["tracks"][0]["automation"][0]["points"], 2);
  EXPECT_TRUE(inspect_session_json(engine, Json::parse(R"({"detail": "full"})"))["tracks"][0]["automation"][0]["points"].is_array());
}

}  // namespace
}  // namespace tessaphon::engine
