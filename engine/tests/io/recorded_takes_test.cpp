#include "tessaphon/engine/io/recorded_takes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/core/undo.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the offline resampler, which lives with the built-in processors: nearest
// samples, the output as long as the rates say.
std::vector<std::vector<float>> nearest_resampler(std::vector<std::vector<float>> channels, std::uint32_t from,
                                                  std::uint32_t to) {
  for (auto& channel : channels) {
    const auto length = static_cast<std::size_t>(std::llround(static_cast<double>(channel.size()) * to / from));
    std::vector<float> out(length);
    for (std::size_t i = 0; i < length; ++i) out[i] = channel[std::min(channel.size() - 1, i * from / to)];
    channel = std::move(out);
  }
  return channels;
}

class RecordedTakesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-record-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Audio Files");
    session_ = tssn::new_session();
    auto track = testing::track(0);
    track.name = "Audio 1";
    track.playlists[0].name = "Audio 1";
    track.id = *tssn::allocate_id(session_);
    session_.tracks.push_back(std::move(track));
  }
  void TearDown() override { fs::remove_all(root_); }
  // A fresh folder and session for the next case of a table.
  void fresh() {
    TearDown();
    SetUp();
  }
  static RecordingSpan at(std::int64_t start) {
    RecordingSpan span;
    span.start = start;
    return span;
  }

  // A mono float take whose sample i holds i / 2^20, so that offsets can be read back.
  fs::path write_take(const std::string& name, std::uint64_t frames, std::uint32_t rate = 48000) {
    audio::WavHeaderArgs args;
    args.channels = 1;
    args.sample_rate = rate;
    args.bits_per_sample = 32;
    args.is_float = true;
    auto bytes = *audio::build_wav_header(args, frames);
    const auto header = bytes.size();
    bytes.resize(header + frames * 4);
    for (std::uint64_t i = 0; i < frames; ++i) {
      const float sample = static_cast<float>(i % (1u << 20)) / static_cast<float>(1u << 20);
      std::memcpy(bytes.data() + header + i * 4, &sample, 4);
    }
    const auto path = root_ / "Audio Files" / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  const tssn::Track& track() const { return session_.tracks[0]; }
  std::uint64_t track_id() const { return session_.tracks[0].id; }
  const tssn::Clip& clip(std::uint64_t id) const {
    for (const auto& playlist : track().playlists)
      for (const auto& c : playlist.clips)
        if (c.id == id) return c;
    throw std::runtime_error("no clip " + std::to_string(id));
  }
  const tssn::Source& source_of(const tssn::Clip& c) const {
    for (const auto& s : session_.sources)
      if (s.id == c.content.source) return s;
    throw std::runtime_error("no source");
  }

  fs::path root_;
  tssn::Session session_;
};

TEST_F(RecordedTakesTest, ATakeAndItsContinuationFollowEachOther) {
  const auto first = write_take("Audio 1_01.wav", 48000);
  const auto second = write_take(take_part_path(first, 2).filename().string(), 24000);
  const RecordedTake takes[] = {{track_id(), first}, {track_id(), second}};
  const auto result = commit_recorded_takes(session_, at(10000), takes);

  EXPECT_THAT(result.notices, IsEmpty());
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.revisions, 1u);
  ASSERT_EQ(result.clips.size(), 2u);
  const auto& a = clip(result.clips[0]);
  const auto& b = clip(result.clips[1]);
  EXPECT_EQ(a.name, "Audio 1_01");
  EXPECT_EQ(b.name, "Audio 1_01-2");
  EXPECT_EQ(std::tie(a.start, a.length, a.content.offset), std::make_tuple(10000, 48000, 0));
  EXPECT_EQ(std::tie(b.start, b.length, b.content.offset), std::make_tuple(58000, 24000, 0));
  EXPECT_EQ(track().playlists.size(), 1u);
  ASSERT_EQ(session_.sources.size(), 2u);
  EXPECT_EQ(session_.sources[1].path, second.string());
  EXPECT_EQ(session_.sources[1].frames, 24000u);
  EXPECT_FALSE(session_.sources[1].unsaved);
  EXPECT_EQ(session_.source_audio.at(session_.sources[0].id)->frames(), 48000u);
  // Neutral clip fields.
  EXPECT_EQ(a.gain_db, 0.0f);
  EXPECT_EQ(a.stretch, 1.0);
  EXPECT_EQ(a.fade_in.len, 0);
  EXPECT_FALSE(a.muted || a.edit_locked || a.time_locked || a.color || a.group || a.loop_id || a.auto_name);
}

TEST_F(RecordedTakesTest, LoopPassesGoOntoNewPlaylists) {
  struct Case {
    std::uint64_t frames;
    std::vector<std::int64_t> lengths;  // per pass
  };
  // With a pass of 96000 a last pass of 12000 (an eighth) is kept, one of 11999 is dropped.
  const Case cases[] = {{300000, {96000, 96000, 96000, 12000}}, {299999, {96000, 96000, 96000}}};
  for (const auto& c : cases) {
    fresh();
    const auto take = write_take("Audio 1_01.wav", c.frames);
    const RecordedTake takes[] = {{track_id(), take}};
    RecordingSpan span;
    span.start = 5000;
    span.loop = true;
    span.loop_length = 96000;
    const auto result = commit_recorded_takes(session_, span, takes);
    ASSERT_EQ(result.clips.size(), c.lengths.size()) << c.frames;
    std::vector<std::string> names;
    for (const auto& playlist : track().playlists) names.push_back(playlist.name);
    std::vector<std::string> expected = {"Audio 1"};
    for (std::size_t pass = 2; pass <= c.lengths.size(); ++pass) expected.push_back("Audio 1." + std::string(pass < 10 ? "0" : "") + std::to_string(pass));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(track().active_playlist, c.lengths.size() - 1);
    for (std::size_t pass = 0; pass < c.lengths.size(); ++pass) {
      const auto& placed = track().playlists[pass].clips;
      ASSERT_EQ(placed.size(), 1u) << pass;
      EXPECT_EQ(placed[0].start, 5000);
      EXPECT_EQ(placed[0].length, c.lengths[pass]);
      EXPECT_EQ(placed[0].content.offset, static_cast<std::int64_t>(pass) * 96000);
    }
    // One source for the one file, all passes cut from it.
    EXPECT_EQ(session_.sources.size(), 1u);
  }
}

TEST_F(RecordedTakesTest, PunchRangesKeepOnlyWhatLiesInside) {
  struct Case {
    const char* what;
    bool loop;
    tssn::Range punch;
    std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t, std::int64_t>> clips;  // playlist, start, length, offset
  };
  const Case cases[] = {
      {"inside one pass", false, {1500, 2500}, {{0, 1500, 1000, 500}}},
      {"reaching past the end", false, {3500, 9000}, {{0, 3500, 500, 2500}}},
      {"each loop pass", true, {1200, 1700}, {{0, 1200, 500, 200}, {1, 1200, 500, 1200}, {2, 1200, 500, 2200}}},
  };
  for (const auto& c : cases) {
    fresh();
    const RecordedTake takes[] = {{track_id(), write_take("Audio 1_01.wav", 3000)}};
    RecordingSpan span;
    span.start = 1000;
    span.loop = c.loop;
    span.loop_length = 1000;
    span.punch = true;
    span.punch_range = c.punch;
    const auto result = commit_recorded_takes(session_, span, takes);
    ASSERT_EQ(result.clips.size(), c.clips.size()) << c.what;
    for (std::size_t i = 0; i < c.clips.size(); ++i) {
      const auto& [playlist, start, length, offset] = c.clips[i];
      const auto& placed = track().playlists.at(playlist).clips.at(0);
      EXPECT_EQ(std::tie(placed.start, placed.length, placed.content.offset), std::tie(start, length, offset))
          << c.what << " clip " << i;
    }
  }
}

TEST_F(RecordedTakesTest, NothingToCommitLeavesTheSessionAlone) {
  const RecordedTake takes[] = {{track_id(), write_take("Audio 1_01.wav", 3000)}};
  RecordingSpan span;
  span.start = 10000;
  span.punch = true;
  span.punch_range = {0, 5000};  // wholly before the record start
  const auto before = session_;
  const auto result = commit_recorded_takes(session_, span, takes);
  EXPECT_THAT(result.clips, IsEmpty());
  EXPECT_FALSE(result.changed);
  EXPECT_THAT(result.notices, IsEmpty());
  EXPECT_EQ(session_, before);  // the take was not even decoded into a source

  EXPECT_FALSE(commit_recorded_takes(session_, at(0), {}).changed);
}

TEST_F(RecordedTakesTest, UnreadableTakesAreReportedAndLeftOut) {
  const auto good = write_take("Audio 1_01.wav", 1000);
  const auto missing = root_ / "Audio Files" / "gone.wav";
  const auto junk = root_ / "Audio Files" / "junk.wav";
  std::ofstream(junk) << "not audio at all";
  const RecordedTake takes[] = {{track_id(), missing}, {track_id(), junk}, {track_id(), good}, {999, good}};
  const auto result = commit_recorded_takes(session_, at(0), takes);
  EXPECT_THAT(result.notices, ElementsAre(::testing::StartsWith(missing.string() + ": No such file or directory"),
                                          junk.string() + ": unsupported audio: no supported container found"));
  EXPECT_EQ(result.clips.size(), 1u);
  EXPECT_EQ(clip(result.clips[0]).start, 0);
  EXPECT_EQ(result.revisions, 2u);  // the deleted track's group counts too, silently
}

TEST_F(RecordedTakesTest, TakesAtAnotherRateAreConverted) {
  const auto take = write_take("Audio 1_01.wav", 44100, 44100);
  const RecordedTake takes[] = {{track_id(), take}};
  auto result = commit_recorded_takes(session_, at(0), takes, nearest_resampler);
  ASSERT_EQ(result.clips.size(), 1u);
  EXPECT_EQ(clip(result.clips[0]).length, 48000);
  EXPECT_TRUE(session_.sources[0].unsaved);
  EXPECT_EQ(session_.sources[0].sample_rate, 48000u);

  // While streaming, the probed length is the frame count scaled by the rates.
  fresh();
  const auto odd = write_take("Audio 1_02.wav", 1001, 44100);
  const RecordedTake odd_takes[] = {{track_id(), odd}};
  RecordingSpan span;
  span.punch = true;
  span.punch_range = {0, 1'000'000};
  result = commit_recorded_takes(session_, span, odd_takes, nearest_resampler);
  ASSERT_EQ(result.clips.size(), 1u);
  EXPECT_EQ(clip(result.clips[0]).length, std::llround(48000.0 / 44100.0 * 1001));
  EXPECT_TRUE(session_.sources[0].unsaved);
}

TEST_F(RecordedTakesTest, PassPlaylistsAloneStillMakeAnUndoStep) {
  // Probing succeeds, decoding cannot convert the rate: no source and no clip, but the loop
  // passes have given the track new playlists, so the step must be undoable.
  const RecordedTake takes[] = {{track_id(), write_take("Audio 1_01.wav", 3000, 44100)}};
  RecordingSpan span;
  span.loop = true;
  span.loop_length = 1000;
  const auto result = commit_recorded_takes(session_, span, takes);
  EXPECT_THAT(result.clips, IsEmpty());
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_THAT(result.notices[0], ::testing::EndsWith("its sample rate of 44100 Hz cannot be converted to the session's 48000 Hz"));
  EXPECT_GT(track().playlists.size(), 1u);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(kRecordUndoLabel, "Record");
}

TEST_F(RecordedTakesTest, PlacementMakesRoomOnTheTrack) {
  auto existing = testing::audio_clip(*tssn::allocate_id(session_), 0, 10000, 77);
  session_.tracks[0].playlists[0].clips.push_back(existing);
  const RecordedTake takes[] = {{track_id(), write_take("Audio 1_01.wav", 1000)}};
  const auto result = commit_recorded_takes(session_, at(2000), takes);
  ASSERT_EQ(result.clips.size(), 1u);
  const auto& clips = track().playlists[0].clips;
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(std::tie(clips[0].id, clips[0].start, clips[0].length), std::make_tuple(existing.id, 0, 2000));
  EXPECT_EQ(clips[1].id, result.clips[0]);
  EXPECT_EQ(std::tie(clips[2].start, clips[2].length, clips[2].content.offset), std::make_tuple(3000, 7000, 3000));
  EXPECT_NE(clips[2].id, existing.id);
}

TEST_F(RecordedTakesTest, TheEngineKeepsOneRecordStep) {
  Engine engine = engine_new(session_);
  const auto original = engine.session();
  const auto first = write_take("Audio 1_01.wav", 3000);
  const RecordedTake takes[] = {{track_id(), first}, {track_id(), root_ / "Audio Files" / "lost.wav"}};
  RecordingSpan span;
  span.loop = true;
  span.loop_length = 1000;
  const auto revision = engine.revision();
  const auto clips = commit_recorded_takes(engine, span, takes);
  EXPECT_EQ(clips.size(), 3u);
  EXPECT_GT(engine.revision(), revision);
  ASSERT_EQ(engine.undo_stack.size(), 1u);
  EXPECT_EQ(engine.undo_stack.back().title, "Record");
  ASSERT_EQ(engine.notices.size(), 1u);
  EXPECT_THAT(engine.notices.back(), ::testing::StartsWith((root_ / "Audio Files" / "lost.wav").string()));
  const auto& playlists = engine.session().tracks[0].playlists;
  ASSERT_EQ(playlists.size(), 3u);
  EXPECT_EQ(playlists[2].name, "Audio 1.03");

  ASSERT_TRUE(undo(engine));
  EXPECT_EQ(engine.session().tracks, original.tracks);
  EXPECT_TRUE(engine.session().sources.empty());

  // Playlists alone make a step too; a commit that changes nothing makes none.
  Engine other = engine_new(session_);
  const RecordedTake odd[] = {{track_id(), write_take("Audio 1_02.wav", 3000, 44100)}};
  EXPECT_TRUE(commit_recorded_takes(other, span, odd).empty());
  EXPECT_EQ(other.undo_stack.size(), 1u);
  span.punch = true;
  span.punch_range = {-5000, -1000};
  EXPECT_TRUE(commit_recorded_takes(other, span, odd).empty());
  EXPECT_EQ(other.undo_stack.size(), 1u);
}

TEST_F(RecordedTakesTest, TakesOutsideTheFileGrantAreRefused) {
  const auto take = write_take("Audio 1_01.wav", 1000);
  auto grant = std::make_shared<FileGrant>();
  grant->read_roots.push_back({fs::canonical(root_) / "Somewhere Else", "Somewhere Else"});
  FileGrantScope scope(grant);
  const RecordedTake takes[] = {{track_id(), take}};
  const auto result = commit_recorded_takes(session_, at(0), takes);
  EXPECT_THAT(result.clips, IsEmpty());
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_EQ(result.notices[0], check_file_read(take).error());
}

TEST(RecordMode, SetsClearsAndToggles) {
  struct Case {
    const char* start;
    const char* params;
    const char* mode;
  };
  const Case cases[] = {
      {"normal", R"({"value": true})", "destructive"},  {"destructive", R"({"value": true})", "destructive"},
      {"destructive", R"({"value": false})", "normal"}, {"normal", "{}", "destructive"},
      {"destructive", "{}", "normal"},                  {"ruvudizidu", R"({"value": 1})", "destructive"},
      {"destructive", "[1]", "normal"},
  };
  for (const auto& c : cases) {
    auto session = tssn::new_session();
    session.edit.record_mode = c.start;
    const auto result = set_record_mode(session, Json::parse(c.params), "destructive");
    EXPECT_EQ(session.edit.record_mode, c.mode) << c.start << " " << c.params;
    EXPECT_EQ(json_text(result), std::string(R"({"record_mode":")") + c.mode + "\"}");
  }
}

}  // namespace
}  // namespace tessaphon::engine
