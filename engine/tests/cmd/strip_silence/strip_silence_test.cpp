#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/strip_silence/burst_session.hpp"
#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/cmd/setup_more/strip_silence_args.hpp"
#include "tessaphon/engine/cmd/strip_silence/strip_silence_scan.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using testing::clip_layout;
using testing::ClipLayout;

// One second at 48 kHz with bursts whose padded regions (5 ms = 240 before, 20 ms = 960 after)
// are [4560, 10560), [11760, 15360) and [29760, 36960). The first two bursts are 2401 samples
// apart, one more than the default 50 ms, so they stay apart.
const std::vector<std::pair<std::uint32_t, std::uint32_t>> kStripBursts = {
    {4800, 9600}, {12000, 14400}, {30000, 36000}};

struct StripFixture {
  testing::ScratchFolder folder;
  tssn::Session session = tssn::new_session();

  StripFixture() {
    session.sample_rate = 48000;
    testing::load_wav_source(session, folder, 7, testing::burst_wav(48000, 48000, kStripBursts));
    session.tracks = {testing::track(1, {testing::audio_clip(10, 0, 48000, 7)})};
    session.next_id = 100;
  }
  Engine engine() const { return engine_new(session); }
};

Json strip_args(Json extra = Json::object()) {
  Json args = {{"tracks", {1}}, {"start", 0}, {"end", 48000}};
  for (auto& [key, value] : extra.items()) args[key] = value;
  return args;
}

std::vector<std::vector<std::int64_t>> preview_ranges(Engine& engine, const Json& args, std::size_t track_index = 0) {
  const Json answer = testing::track_ok(engine, "edit.strip_silence_preview", args);
  return answer["tracks"][track_index]["ranges"].get<std::vector<std::vector<std::int64_t>>>();
}

TEST(StripSilenceArgs, ReadsClampsAndConvertsAtTheSessionRate) {
  struct Case {
    const char* what;
    std::uint32_t rate;
    Json extra;
    float threshold;
    std::int64_t min_length, pad_before, pad_after;
  };
  const Case cases[] = {
      {"defaults at 48 kHz", 48000, Json::object(), -48.0f, 2400, 240, 960},
      {"half a millisecond at 44.1 kHz rounds 22.05", 44100, {{"pad_before_ms", 0.5}}, -48.0f, 2205, 22, 882},
      {"threshold above 0 dB", 48000, {{"threshold_db", 6}}, 0.0f, 2400, 240, 960},
      {"threshold below -96 dB", 48000, {{"threshold_db", -120}}, -96.0f, 2400, 240, 960},
      {"threshold as text", 48000, {{"threshold_db", "-10"}}, -48.0f, 2400, 240, 960},
      {"times held to 0..10 s", 48000, {{"min_length_ms", 20000}, {"pad_after_ms", -5}}, -48.0f, 480000, 240, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = tssn::new_session();
    session.sample_rate = c.rate;
    session.tracks = {testing::track(1)};
    const Engine engine = engine_new(session);
    const auto read = read_strip_silence_args(engine, "edit.strip_silence", strip_args(c.extra));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->tracks, std::vector<std::uint64_t>{1});
    EXPECT_EQ(read->threshold_db, c.threshold);
    EXPECT_EQ(read->min_length, c.min_length);
    EXPECT_EQ(read->pad_before, c.pad_before);
    EXPECT_EQ(read->pad_after, c.pad_after);
  }
}

TEST(StripSilencePreview, FindsPaddedRegionsMergesTouchingOnesAndKeepsToTheRange) {
  StripFixture f;
  Engine engine = f.engine();
  using Ranges = std::vector<std::vector<std::int64_t>>;
  EXPECT_EQ(preview_ranges(engine, strip_args()), (Ranges{{4560, 10560}, {11760, 15360}, {29760, 36960}}));
  // 50 ms after the first burst reaches 240 before the second: one region.
  EXPECT_EQ(preview_ranges(engine, strip_args({{"pad_after_ms", 50}})), (Ranges{{4560, 16800}, {29760, 38400}}));
  // The range is cut to 0 .. clip end + 1 s: padding stops at 0 and at 96000, not at the clip end.
  EXPECT_EQ(preview_ranges(engine, strip_args({{"start", -5000}, {"end", 10'000'000}, {"pad_before_ms", 200},
                                               {"pad_after_ms", 10000}})),
            (Ranges{{0, 96000}}));
  // A range that starts inside a burst starts its region there.
  EXPECT_EQ(preview_ranges(engine, strip_args({{"start", 6000}, {"end", 20000}})), (Ranges{{6000, 10560}, {11760, 15360}}));
}

TEST(StripSilencePreview, ZeroMinimumLengthSplitsAtOneSilentSample) {
  StripFixture f;
  testing::load_wav_source(f.session, f.folder, 8, testing::burst_wav(48000, 1000, {{100, 200}, {201, 300}, {302, 400}}));
  f.session.tracks = {testing::track(1, {testing::audio_clip(10, 0, 1000, 8)})};
  Engine engine = f.engine();
  const Json args = strip_args({{"end", 1000}, {"min_length_ms", 0}, {"pad_before_ms", 0}, {"pad_after_ms", 0}});
  EXPECT_EQ(preview_ranges(engine, args), (std::vector<std::vector<std::int64_t>>{{100, 200}, {201, 300}, {302, 400}}));
}

TEST(StripSilence, ModesCutAtTheRegionsAndRemoveTheirPieces) {
  struct Case {
    const char* mode;
    Json answer;
    ClipLayout layout;
  };
  const Case cases[] = {
      {"strip", {{"clips", 3}, {"named", 0}}, {{10, 4560, 6000}, {102, 11760, 3600}, {104, 29760, 7200}}},
      {"extract",
       {{"clips", 4}, {"named", 0}},
       {{10, 0, 4560}, {101, 10560, 1200}, {103, 15360, 14400}, {105, 36960, 11040}}},
      {"separate",
       {{"clips", 3}, {"named", 0}},
       {{10, 0, 4560},
        {100, 4560, 6000},
        {101, 10560, 1200},
        {102, 11760, 3600},
        {103, 15360, 14400},
        {104, 29760, 7200},
        {105, 36960, 11040}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    StripFixture f;
    Engine engine = f.engine();
    const tssn::Session before = engine.session();
    EXPECT_EQ(testing::track_ok(engine, "edit.strip_silence", strip_args({{"mode", c.mode}})), c.answer);
    auto layout = clip_layout(engine.session());
    // Ids of new pieces depend on the cutting order; compare by position and length, ids aside.
    ASSERT_EQ(layout.size(), c.layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(std::get<1>(layout[i]), std::get<1>(c.layout[i]));
      EXPECT_EQ(std::get<2>(layout[i]), std::get<2>(c.layout[i]));
    }
    EXPECT_EQ(testing::track_ok(engine, "edit.undo"), (Json{{"undone", true}}));
    EXPECT_EQ(engine.session(), before);
  }
}

TEST(StripSilence, KeepsExactlyWhatThePreviewShows) {
  StripFixture f;
  Engine engine = f.engine();
  const Json settings = {{"threshold_db", -20}, {"min_length_ms", 10}, {"pad_before_ms", 2}, {"pad_after_ms", 30}};
  const auto preview = preview_ranges(engine, strip_args(settings));
  testing::track_ok(engine, "edit.strip_silence", strip_args(settings));
  std::vector<std::vector<std::int64_t>> kept;
  for (const auto& [id, start, length] : clip_layout(engine.session())) kept.push_back({start, start + length});
  EXPECT_EQ(kept, preview);
  EXPECT_FALSE(kept.empty());
}

TEST(StripSilence, MutedAndMidiClipsAreNotScannedButGoWithTheSilence) {
  StripFixture f;
  auto muted = testing::audio_clip(20, 0, 48000, 7);
  muted.muted = true;
  f.session.tracks.push_back(testing::track(2, {muted, testing::midi_clip(21, 50000, 1000)}));
  Engine engine = f.engine();
  EXPECT_EQ(preview_ranges(engine, strip_args({{"tracks", {2}}, {"end", 60000}})),
            std::vector<std::vector<std::int64_t>>{});
  // Extract keeps the single silent gap and counts it; Strip removes everything in it.
  EXPECT_EQ(testing::track_ok(engine, "edit.strip_silence", strip_args({{"tracks", {2}}, {"end", 60000}, {"mode", "extract"}})),
            (Json{{"clips", 1}, {"named", 0}}));
  EXPECT_EQ(clip_layout(engine.session(), 1), (ClipLayout{{20, 0, 48000}, {21, 50000, 1000}}));
  testing::track_ok(engine, "edit.strip_silence", strip_args({{"tracks", {2}}, {"end", 60000}}));
  EXPECT_EQ(clip_layout(engine.session(), 1), ClipLayout{});
}

TEST(StripSilence, NamesTheKeptClipsInOneSequenceAcrossTracks) {
  StripFixture f;
  f.session.tracks.push_back(testing::track(2, {testing::audio_clip(11, 0, 48000, 7)}));
  Engine engine = f.engine();
  const Json answer = testing::track_ok(
      engine, "edit.strip_silence", strip_args({{"tracks", {1, 2}}, {"name", "Vox"}, {"zeros", 1}, {"number", 1}}));
  EXPECT_EQ(answer, (Json{{"clips", 6}, {"named", 6}}));
  std::vector<std::string> names;
  for (const std::size_t t : {0u, 1u}) {
    for (std::size_t i = 0; i < 3; ++i) names.push_back(testing::clip_at(engine.session(), t, i).name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Vox01", "Vox02", "Vox03", "Vox04", "Vox05", "Vox06"}));
}

TEST(StripSilenceScan, StopsBeforeTheNextChunkAndKeepsItsSnapshot) {
  StripFixture f;
  f.session.tracks.push_back(testing::track(2));
  Engine engine = f.engine();
  auto scan = prepare_strip_silence_scan(engine, strip_args({{"tracks", {1, 2}}}));
  ASSERT_TRUE(scan.has_value());
  // Later edits do not reach a prepared scan.
  engine.session_mut().tracks = {testing::track(1)};
  const auto kept = run_strip_silence_scan(*scan);
  ASSERT_TRUE(kept.has_value());
  ASSERT_EQ(kept->size(), 2u);
  EXPECT_EQ((*kept)[0].ranges.size(), 3u);
  EXPECT_TRUE((*kept)[1].ranges.empty());

  scan->stop->store(true);
  const auto stopped = run_strip_silence_scan(*scan);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(to_text(stopped.error()), "`edit.strip_silence_preview` is not available: the scan was stopped");
  // A track with nothing to render never reaches a chunk, so the flag is never read.
  const std::atomic<bool> raised{true};
  EXPECT_TRUE(strip_silence_preview_track(*scan->session, 2, 0, 48000, scan->settings, raised).has_value());
}

TEST(StripSilence, RefusesBeforeChangingAnything) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const std::string bad = "bad parameters for `edit.strip_silence`: ";
  const Case cases[] = {
      {"edit.strip_silence", strip_args({{"mode", 5}}), bad + "mode must be strip, extract or separate"},
      {"edit.strip_silence", strip_args({{"mode", "Strip"}}), bad + "unknown mode `Strip`"},
      {"edit.strip_silence", strip_args({{"mode", 5}, {"suffix", 3}}), bad + "mode must be strip, extract or separate"},
      {"edit.strip_silence", strip_args({{"suffix", "_a"}}), bad + "`number`, `zeros` and `suffix` need a `name`"},
      {"edit.strip_silence", strip_args({{"tracks", {3}}, {"start", 0}, {"end", 48000LL * 86400 + 2}}),
       bad + "`Long` has more than a day of clips to scan"},
      {"edit.strip_silence_preview", strip_args({{"tracks", {3}}, {"end", 48000LL * 86400 + 2}}),
       "bad parameters for `edit.strip_silence`: `Long` has more than a day of clips to scan"},
  };
  testing::expect_refusals_change_nothing(cases, [] {
    StripFixture f;
    auto long_track = testing::track(3, {testing::audio_clip(30, 0, 48000LL * 86400 + 1, 7)});
    long_track.name = "Long";
    f.session.tracks.push_back(long_track);
    return f.engine();
  });
}

}  // namespace
}  // namespace tessaphon::engine
