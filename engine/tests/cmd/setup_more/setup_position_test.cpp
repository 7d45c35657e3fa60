// Engine requests, record folders, position readings and sync offsets through the command entry.
#include "tessaphon/engine/cmd/setup_more/setup_position.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::event_ok;
using testing::expect_refusals_change_nothing;

struct SetupRefusal {
  const char* command;
  Json params;
  std::string text;
};

Engine setup_engine_at(std::int64_t insertion, time::FrameRate rate = time::FrameRate::Fps30) {
  tssn::Session session = tssn::new_session();
  session.frame_rate = rate;
  session.edit.selection = {insertion, insertion};
  return engine_new(std::move(session));
}

TEST(EngineRequest, StoresWholeBufferSizesAndOnlyPlaybackEngineAppliesDelayCompensation) {
  Engine engine = engine_new(tssn::new_session());
  const Json fresh = {{"applied", false},      {"bit_depth", "Int24"},   {"buffer_size", nullptr},
                      {"delay_compensation", true}, {"device", nullptr}, {"sample_rate", 48000}};
  EXPECT_EQ(event_ok(engine, "setup.playback_engine"), fresh);
  EXPECT_EQ(event_ok(engine, "setup.hardware", {{"delay_compensation", false}}), fresh);
  const auto stored = event_ok(engine, "setup.hardware", {{"buffer_size", 1000}, {"device", "  Card 2 "}});
  EXPECT_EQ(stored["buffer_size"], 1000);
  EXPECT_EQ(stored["device"], "Card 2");
  const auto engine_row = event_ok(engine, "setup.playback_engine", {{"delay_compensation", false}});
  EXPECT_EQ(engine_row["buffer_size"], 1000);
  EXPECT_EQ(engine_row["delay_compensation"], false);
  EXPECT_FALSE(engine.session().edit.delay_compensation);
  const auto cleared = event_ok(engine, "setup.hardware", {{"buffer_size", nullptr}, {"device", nullptr}});
  EXPECT_EQ(cleared["buffer_size"], nullptr);
  EXPECT_EQ(cleared["device"], nullptr);
  EXPECT_TRUE(engine.undo_stack.empty());
}

TEST(SetupPositions, RefusalsNameTheProblemAndChangeNothing) {
  const std::string buffer = "bad parameters for `setup.hardware`: `buffer_size` must be a number in 16..=8192 or null";
  const std::string feet = "bad parameters for `setup.current_feet_frames`: ";
  const SetupRefusal cases[] = {
      {"setup.hardware", {{"buffer_size", 512.0}}, buffer},
      {"setup.hardware", {{"buffer_size", 8193}}, buffer},
      {"setup.hardware", {{"buffer_size", 8}}, buffer},
      {"setup.hardware", {{"buffer_size", 18446744073709551615ULL}}, buffer},
      {"setup.hardware", {{"buffer_size", -512}}, buffer},
      {"setup.hardware", {{"buffer_size", "512"}, {"device", 3}}, buffer},
      {"setup.playback_engine", {{"device", 3}, {"delay_compensation", false}},
       "bad parameters for `setup.playback_engine`: `device` must be a string or null"},
      {"setup.disk_allocation", {{"track", "Nobody"}, {"path", "/x"}}, "<filled below>"},
      {"setup.current_timecode", Json::object(),
       "bad parameters for `setup.current_timecode`: `timecode` required (HH:MM:SS:FF)"},
      {"setup.current_timecode", {{"timecode", "01:xx:00:00"}},
       "bad parameters for `setup.current_timecode`: cannot parse `01:xx:00:00` as a timecode value"},
      {"setup.current_feet_frames", {{"feet_frames", 12}}, feet + "`feet_frames` required (F+FF)"},
      {"setup.current_feet_frames", {{"feet_frames", "1208"}}, feet + "use F+FF, e.g. 12+08"},
      {"setup.current_feet_frames", {{"feet_frames", "x+08"}}, feet + "bad feet"},
      {"setup.current_feet_frames", {{"feet_frames", "12+8+1"}}, feet + "bad frames"},
      {"setup.current_feet_frames", {{"feet_frames", "12+16"}}, feet + "feet must be 0.. and frames 0..15"},
      {"setup.current_feet_frames", {{"feet_frames", "-1+00"}}, feet + "feet must be 0.. and frames 0..15"},
  };
  // The track refusal is the shared track lookup's own sentence.
  Engine probe = engine_new(tssn::new_session());
  const auto lookup = resolve_track_arg(probe, "setup.disk_allocation", {{"track", "Nobody"}}, "track");
  ASSERT_FALSE(lookup);
  std::vector<SetupRefusal> all(std::begin(cases), std::end(cases));
  for (auto& c : all) {
    if (std::string_view(c.command) == "setup.disk_allocation") c.text = to_text(lookup.error());
  }
  EXPECT_NE(to_text(lookup.error()).find("Nobody"), std::string::npos) << to_text(lookup.error());
  expect_refusals_change_nothing(all, [] { return setup_engine_at(96'000); });
}

TEST(DiskAllocation, ListsAudioTracksWithTheirOwnFolderOrTheRoot) {
  tssn::Session session = tssn::new_session();
  const auto drums = add_test_track(session, tssn::TrackKind::Audio, "Drums");
  const auto bass = add_test_track(session, tssn::TrackKind::Audio, "Bass");
  const auto keys = add_test_track(session, tssn::TrackKind::Midi, "Keys");
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(event_ok(engine, "setup.disk_allocation")["root"], "Audio Files");
  event_ok(engine, "setup.disk_allocation", {{"track", "bass"}, {"path", " /fast/bass "}});
  event_ok(engine, "setup.disk_allocation", {{"track", keys}, {"path", "/midi"}});
  const auto answer = event_ok(engine, "setup.disk_allocation", {{"path", "/big"}});
  EXPECT_EQ(answer, Json({{"root", "/big"},
                          {"tracks",
                           {{{"name", "Drums"}, {"path", "/big"}, {"track", drums}},
                            {{"name", "Bass"}, {"path", "/fast/bass"}, {"track", bass}}}}}));
  EXPECT_EQ(event_ok(engine, "setup.disk_allocation", {{"track", bass}, {"path", "  "}})["tracks"][1]["path"], "/big");
  EXPECT_EQ(event_ok(engine, "setup.disk_allocation", {{"path", 5}})["root"], "/big");
}

TEST(CurrentTimecode, MovesTheSessionStartSoTheInsertionPointReadsTheTimecodeAsOneUndoStep) {
  Engine engine = setup_engine_at(96'000, time::FrameRate::Fps25);
  EXPECT_EQ(event_ok(engine, "setup.current_timecode", {{"timecode", "01:00:00:00"}}),
            Json({{"at", 96'000}, {"timecode_start", 172'704'000}}));
  EXPECT_EQ(engine.session().timecode_start, 172'704'000);
  EXPECT_EQ(engine.undo_stack.size(), 1u);
  Engine before_zero = setup_engine_at(-500, time::FrameRate::Fps25);
  EXPECT_EQ(event_ok(before_zero, "setup.current_timecode", {{"timecode", "00:00:01:00"}}),
            Json({{"at", 0}, {"timecode_start", 48'000}}));
  EXPECT_EQ(event_ok(before_zero, "setup.current_timecode", {{"timecode", "999999:00:00:00"}})["timecode_start"],
            std::int64_t{1} << 40);
}

TEST(CurrentFeetFrames, StoresTheReadingLessTheFramesBeforeTheInsertionPoint) {
  Engine engine = setup_engine_at(0);
  EXPECT_EQ(event_ok(engine, "setup.current_feet_frames", {{"feet_frames", "12+08"}}), Json({{"feet_frames_start", 200}}));
  EXPECT_EQ(engine.session().edit.values.at("feet_frames.start"), 200.0);
  // 3201 samples at 30 fps and 48 kHz hold two whole frames.
  Engine later = setup_engine_at(3'201);
  EXPECT_EQ(event_ok(later, "setup.current_feet_frames", {{"feet_frames", " 0 + 01 "}}), Json({{"feet_frames_start", -1}}));
  EXPECT_TRUE(later.undo_stack.empty());
}

TEST(SyncOffsets, FramesBecomeRoundedSamplesAndSamplesWin) {
  Engine engine = setup_engine_at(0, time::FrameRate::Fps29_97);
  const auto two = event_ok(engine, "setup.video_sync_offset", {{"frames", 2}});
  EXPECT_EQ(two["samples"], 3203.0);
  EXPECT_DOUBLE_EQ(two["frames"].get<double>(), 3203.0 / 1601.6);
  EXPECT_EQ(event_ok(engine, "setup.video_sync_offset", {{"frames", 2}, {"samples", -100}})["samples"], -100.0);
  EXPECT_EQ(event_ok(engine, "setup.video_sync_offset", {{"frames", "9"}})["samples"], -100.0);
  EXPECT_EQ(event_ok(engine, "setup.external_timecode_offset", {{"samples", -1e12}})["samples"], -48'000.0 * 3600);
  EXPECT_EQ(event_ok(engine, "setup.external_timecode_offset", {{"frames", 50'000}})["samples"], 16'016'000.0);
  EXPECT_EQ(engine.session().edit.values.at("video.sync_offset"), -100.0);
  EXPECT_EQ(engine.session().edit.values.at("sync.external_offset"), 16'016'000.0);
  Engine fresh = setup_engine_at(0);
  EXPECT_EQ(event_ok(fresh, "setup.external_timecode_offset"), Json({{"frames", 0.0}, {"samples", 0.0}}));
}

}  // namespace
}  // namespace tessaphon::engine
