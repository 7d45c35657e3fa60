// Duplicate, repeat, shift, nudge, insert silence, copy to a new playlist, the file trims and the
// fade commands, run through the command entry.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_at;
using testing::clip_layout;
using testing::ClipLayout;
using testing::midi_clip;
using testing::track;

Json ran(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << " " << params.dump() << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

std::string document_text(const Engine& engine) { return tssn::write_session_text(engine.session()).value(); }

// Track 1 holds clips at 1,000, 2,000 and 3,500 and a volume lane with points at 1,500 and 3,600;
// track 2 holds nothing. Track 1 and the range 1,000 .. 2,000 are selected.
Engine timeline_engine(tssn::EditMode mode = tssn::EditMode::Slip) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, {audio_clip(1, 1000, 1000), audio_clip(2, 2000, 1000), audio_clip(3, 3500, 500)}),
                    track(2)};
  auto& lane = tssn::lane_get_or_insert(session.tracks[0], {});
  tssn::lane_write_point(lane, 1500, -6.0f);
  tssn::lane_write_point(lane, 3600, -12.0f);
  session.edit.edit_mode = mode;
  session.edit.selected_tracks = {1};
  session.edit.selection = {1000, 2000};
  return engine_new(std::move(session));
}

std::vector<std::int64_t> lane_point_positions(const Engine& engine) {
  std::vector<std::int64_t> at;
  for (const auto& point : engine.session().tracks[0].automation.at(0).points) at.push_back(point.at);
  return at;
}

const tssn::Clip& clip_with_id(const Engine& engine, std::uint64_t id) {
  return *tssn::find_clip_by_id(engine.session(), id).value().clip;
}

TEST(EditDuplicateCommands, DuplicateOverwritesOrMakesRoomAndSelectsTheCopy) {
  struct Case {
    tssn::EditMode mode;
    ClipLayout layout;
    std::vector<std::int64_t> points;
  };
  const Case cases[] = {
      {tssn::EditMode::Slip, {{1, 1000, 1000}, {100, 2000, 1000}, {3, 3500, 500}}, {1500, 2500, 3600}},
      {tssn::EditMode::Shuffle,
       {{1, 1000, 1000}, {100, 2000, 1000}, {2, 3000, 1000}, {3, 4500, 500}},
       {1500, 2500, 4600}},
  };
  for (const auto& c : cases) {
    auto engine = timeline_engine(c.mode);
    EXPECT_EQ(ran(engine, "edit.duplicate"), (Json{{"clips", 1}}));
    EXPECT_EQ(clip_layout(engine.session()), c.layout);
    EXPECT_EQ(lane_point_positions(engine), c.points);
    EXPECT_EQ(engine.session().tracks[0].automation[0].points[1].value, -6.0f);
    EXPECT_EQ(engine.session().edit.selection, (tssn::Range{2000, 3000}));
  }
  // A second Duplicate copies the copy.
  auto engine = timeline_engine();
  ran(engine, "edit.duplicate");
  ran(engine, "edit.duplicate");
  EXPECT_EQ(clip_layout(engine.session()),
            (ClipLayout{{1, 1000, 1000}, {100, 2000, 1000}, {101, 3000, 1000}}));
}

TEST(EditDuplicateCommands, RepeatCountsAreHeldAndRounded) {
  struct Case {
    Json count;
    std::int64_t repeats;
  };
  const Case cases[] = {{Json(), 1}, {0, 1}, {-4, 1}, {2.5, 3}, {5000, 999}, {"3", 1}, {2, 2}};
  for (const auto& c : cases) {
    auto engine = timeline_engine();
    engine.session_mut().tracks[0].playlists[0].clips = std::vector<tssn::Clip>{audio_clip(1, 1000, 1000)};
    Json params = Json::object();
    if (!c.count.is_null()) params["count"] = c.count;
    EXPECT_EQ(ran(engine, "edit.repeat", params), (Json{{"repeats", c.repeats}})) << params.dump();
    const auto layout = clip_layout(engine.session());
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(c.repeats) + 1) << params.dump();
    EXPECT_EQ(std::get<1>(layout.back()), 1000 + c.repeats * 1000) << params.dump();
    // The selection and the automation stay where they were.
    EXPECT_EQ(engine.session().edit.selection, (tssn::Range{1000, 2000}));
    EXPECT_EQ(lane_point_positions(engine), (std::vector<std::int64_t>{1500, 3600}));
  }
  auto shuffled = timeline_engine(tssn::EditMode::Shuffle);
  ran(shuffled, "edit.repeat", {{"count", 2}});
  EXPECT_EQ(clip_layout(shuffled.session()),
            (ClipLayout{{1, 1000, 1000}, {100, 2000, 1000}, {101, 3000, 1000}, {2, 4000, 1000}, {3, 5500, 500}}));
}

TEST(EditDuplicateCommands, ShiftMovesSelectedClipsNoFurtherThanZero) {
  struct Case {
    Json params;
    ClipLayout layout;
    std::size_t moved;
  };
  const Case cases[] = {
      {{{"by", 48000}, {"later", false}}, {{1, 0, 1000}, {2, 1000, 1000}, {3, 3500, 500}}, 2},
      {{{"by", 500}}, {{1, 1500, 1000}, {2, 2500, 1000}, {3, 3500, 500}}, 2},
      {{{"by", 500}, {"later", "no"}}, {{1, 1500, 1000}, {2, 2500, 1000}, {3, 3500, 500}}, 2},
      {{{"by", {{"seconds", 0.01}}}, {"later", false}}, {{1, 520, 1000}, {2, 1520, 1000}, {3, 3500, 500}}, 2},
  };
  for (const auto& c : cases) {
    auto engine = timeline_engine();
    Json params = c.params;
    params["clips"] = {1, 2};
    EXPECT_EQ(ran(engine, "edit.shift", params), (Json{{"moved", c.moved}})) << params.dump();
    EXPECT_EQ(clip_layout(engine.session()), c.layout) << params.dump();
    EXPECT_EQ(engine.session().edit.selection, (tssn::Range{1000, 2000}));
  }
  auto engine = timeline_engine();
  engine.session_mut().tracks[0].playlists[0].clips.mut()[0].time_locked = true;
  EXPECT_EQ(ran(engine, "edit.shift", {{"by", 100}, {"clips", {1, 2}}}), (Json{{"moved", 1}}));
  EXPECT_EQ(clip_layout(engine.session()), (ClipLayout{{1, 1000, 1000}, {2, 2100, 1000}, {3, 3500, 500}}));
}

TEST(EditDuplicateCommands, NudgeMovesClipsAndSelectionByNudgeLengths) {
  // Ten frames at 30 fps and 48 kHz are 16,000 samples; the next larger value is 100 frames.
  struct Case {
    Json params;
    tssn::Range selection_before;
    std::int64_t by;
    std::size_t moved;
    std::int64_t clip_start;
    tssn::Range selection_after;
  };
  const Case cases[] = {
      {{{"direction", -1}, {"count", 3}}, {60000, 61000}, -48000, 1, 12000, {12000, 13000}},
      {{{"direction", -1}, {"count", 5}}, {0, 1000}, -80000, 1, 0, {0, 1000}},
      {{{"direction", 0}, {"count", 5000}}, {0, 1000}, 16'000'000, 1, 16'060'000, {16'000'000, 16'001'000}},
      {Json::object(), {0, 1000}, 16000, 1, 76000, {16000, 17000}},
      {{{"next", true}}, {0, 1000}, 160000, 1, 220000, {160000, 161000}},
      {{{"clips", Json::array()}, {"direction", 1}}, {0, 1000}, 16000, 0, 60000, {16000, 17000}},
  };
  for (const auto& c : cases) {
    auto session = tssn::new_session();
    session.next_id = 100;
    session.tracks = {track(1, {audio_clip(1, 60000, 1000)})};
    session.edit.nudge = time::GridFrames{10};
    session.edit.selected_clips = {1};
    session.edit.selection = c.selection_before;
    auto engine = engine_new(std::move(session));
    EXPECT_EQ(ran(engine, "edit.nudge", c.params), (Json{{"by", c.by}, {"moved", c.moved}})) << c.params.dump();
    EXPECT_EQ(clip_with_id(engine, 1).start, c.clip_start) << c.params.dump();
    EXPECT_EQ(engine.session().edit.selection, c.selection_after) << c.params.dump();
    EXPECT_EQ(engine.session().edit.nudge, time::GridValue{time::GridFrames{10}});
  }
}

TEST(EditDuplicateCommands, InsertSilenceOpensTimeInShuffleAndClearsElsewhere) {
  auto slip = timeline_engine();
  EXPECT_EQ(ran(slip, "edit.insert_silence", {{"start", 1200}, {"end", 1700}}), (Json{{"inserted", 500}}));
  EXPECT_EQ(clip_layout(slip.session()), (ClipLayout{{1, 1000, 200}, {101, 1700, 300}, {2, 2000, 1000}, {3, 3500, 500}}));
  EXPECT_EQ(lane_point_positions(slip), (std::vector<std::int64_t>{3600}));

  auto shuffle = timeline_engine(tssn::EditMode::Shuffle);
  EXPECT_EQ(ran(shuffle, "edit.insert_silence", {{"start", 1200}, {"end", 1700}}), (Json{{"inserted", 500}}));
  EXPECT_EQ(clip_layout(shuffle.session()),
            (ClipLayout{{1, 1000, 200}, {100, 1700, 800}, {2, 2500, 1000}, {3, 4000, 500}}));
  EXPECT_EQ(lane_point_positions(shuffle), (std::vector<std::int64_t>{2000, 4100}));

  // Nothing to clear is no reason to refuse.
  auto empty = timeline_engine();
  EXPECT_EQ(ran(empty, "edit.insert_silence", {{"tracks", {2}}, {"start", 0}, {"end", 50}}), (Json{{"inserted", 50}}));
}

TEST(EditDuplicateCommands, CopyToNewPlaylistNumbersPlaylistsAndKeepsTheOldOne) {
  auto engine = timeline_engine();
  engine.session_mut().tracks[0].name = "Gtr";
  engine.session_mut().tracks[0].playlists[0].name = "Gtr";
  for (const auto* expected : {"Gtr.02", "Gtr.03"}) {
    EXPECT_EQ(ran(engine, "edit.copy_to_new_playlist", {{"start", 1500}, {"end", 2500}}), (Json{{"tracks", 1}}));
    const auto& gtr = engine.session().tracks[0];
    EXPECT_EQ(gtr.playlists.back().name, expected);
    EXPECT_EQ(gtr.active_playlist, gtr.playlists.size() - 1);
  }
  const auto& gtr = engine.session().tracks[0];
  ASSERT_EQ(gtr.playlists.size(), 3u);
  EXPECT_EQ(gtr.playlists[0].clips.size(), 3u);
  EXPECT_EQ(clip_layout(engine.session()), (ClipLayout{{102, 1500, 500}, {103, 2000, 500}}));
  EXPECT_EQ(clip_at(engine.session(), 0, 0).content.offset, 500);
  EXPECT_EQ(engine.session().next_id, 104u);
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{1000, 2000}));
}

TEST(EditDuplicateCommands, RefusalsLeaveNoTrace) {
  // A refusal after the session was taken puts it back under a new revision, so only the early
  // refusals keep the revision.
  struct Case {
    tssn::EditMode mode;
    const char* name;
    Json params;
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {tssn::EditMode::Slip, "edit.duplicate", {{"start", 1000}, {"end", 1000}},
       "bad parameters for `edit.duplicate`: selection is empty", false},
      {tssn::EditMode::Slip, "edit.repeat", {{"tracks", {1}}, {"start", 5}, {"end", 5}},
       "bad parameters for `edit.repeat`: selection is empty", false},
      {tssn::EditMode::Slip, "edit.shift", {{"clips", {1}}}, "bad parameters for `edit.shift`: `by` is required",
       false},
      // Clips 1 and 2 overlap from 1,800 once clip 2 is moved there below.
      {tssn::EditMode::Shuffle, "edit.insert_silence", {{"tracks", {1}}, {"start", 1900}, {"end", 2400}},
       "bad parameters for `edit.insert_silence`: can't make room inside a crossfade", true},
      // Track 2 takes its copy first; the refusal on track 1 takes it back.
      {tssn::EditMode::Shuffle, "edit.duplicate", {{"tracks", {2, 1}}, {"start", 1000}, {"end", 1900}},
       "bad parameters for `edit.duplicate`: can't make room inside a crossfade", true},
      {tssn::EditMode::Shuffle, "edit.repeat", {{"tracks", {1}}, {"start", 1000}, {"end", 1900}, {"count", 2}},
       "bad parameters for `edit.repeat`: can't make room inside a crossfade", true},
      {tssn::EditMode::Slip, "edit.copy_to_new_playlist", {{"tracks", {9}}}, "", false},
      {tssn::EditMode::Slip, "edit.trim_to_fill_selection", {{"start", "nonsense"}}, "", false},
  };
  for (const auto& c : cases) {
    auto engine = timeline_engine(c.mode);
    engine.session_mut().tracks[0].playlists[0].clips.mut()[1].start = 1800;
    const auto text = document_text(engine);
    const auto revision = engine.revision();
    const auto result = execute_command(engine, c.name, c.params);
    ASSERT_FALSE(result) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(to_text(result.error()), c.text) << c.name;
    }
    EXPECT_EQ(document_text(engine), text) << c.name;
    if (!c.taken) {
      EXPECT_EQ(engine.revision(), revision) << c.name;
    }
    EXPECT_TRUE(engine.undo_stack.empty()) << c.name;
  }
}

TEST(EditDuplicateCommands, UndoGivesTheSessionTextBack) {
  const std::pair<const char*, Json> steps[] = {
      {"edit.duplicate", Json::object()},
      {"edit.repeat", {{"count", 3}}},
      {"edit.shift", {{"by", 700}}},
      {"edit.nudge", {{"direction", 1}}},
      {"edit.insert_silence", Json::object()},
      {"edit.copy_to_new_playlist", Json::object()},
      {"edit.fades_create", {{"start", 1500}, {"end", 2500}}},
      {"edit.fades_create", {{"clip", 2}, {"side", "out"}, {"length", 50}}},
  };
  for (const auto mode : {tssn::EditMode::Slip, tssn::EditMode::Shuffle}) {
    for (const auto& [name, params] : steps) {
      auto engine = timeline_engine(mode);
      const auto before = document_text(engine);
      ran(engine, name, params);
      EXPECT_NE(document_text(engine), before) << name;
      EXPECT_EQ(ran(engine, "edit.undo"), (Json{{"undone", true}})) << name;
      EXPECT_EQ(document_text(engine), before) << name;
    }
  }
}

// One audio clip on track 1 at 100,000, 30,000 long, 20,000 into a 96,000-frame source: its file
// lies on the timeline from 80,000 to 176,000.
Engine file_engine(std::vector<tssn::Clip> neighbours = {}) {
  auto session = tssn::new_session();
  session.next_id = 100;
  tssn::Source source;
  source.id = 1;
  source.frames = 96000;
  source.channels = 1;
  source.sample_rate = 48000;
  session.sources = {source};
  auto clip = audio_clip(10, 100000, 30000);
  clip.content.offset = 20000;
  neighbours.push_back(clip);
  std::stable_sort(neighbours.begin(), neighbours.end(),
                   [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
  session.tracks = {track(1, std::move(neighbours))};
  session.edit.selected_tracks = {1};
  session.edit.selected_clips = {10};
  return engine_new(std::move(session));
}

TEST(EditFileTrimCommands, ClipsOpenToTheirFileUpToTheNeighbours) {
  struct Case {
    const char* what;
    std::vector<tssn::Clip> neighbours;
    double stretch;
    std::int64_t start, end, offset;
  };
  const Case cases[] = {
      {"alone", {}, 1.0, 80000, 176000, 0},
      {"between neighbours", {audio_clip(1, 50000, 40000), audio_clip(2, 150000, 1000)}, 1.0, 90000, 150000, 10000},
      {"head overlapped", {audio_clip(1, 60000, 50000)}, 1.0, 100000, 176000, 20000},
      {"tail overlapped", {audio_clip(2, 120000, 50000)}, 1.0, 80000, 130000, 0},
      {"stretched", {}, 2.0, 60000, 252000, 0},
  };
  for (const auto& c : cases) {
    auto engine = file_engine(c.neighbours);
    for (auto& clip : engine.session_mut().tracks[0].playlists[0].clips.mut()) {
      if (clip.id == 10) clip.stretch = c.stretch;
    }
    EXPECT_EQ(ran(engine, "edit.trim_to_file_boundaries"), (Json{{"trimmed", 1}})) << c.what;
    const auto& clip = clip_with_id(engine, 10);
    EXPECT_EQ(clip.start, c.start) << c.what;
    EXPECT_EQ(clip.start + clip.length, c.end) << c.what;
    EXPECT_EQ(clip.content.offset, c.offset) << c.what;
  }
}

TEST(EditFileTrimCommands, FillSelectionStopsAtTheRangeAndTheFile) {
  struct Case {
    tssn::Range range;
    std::int64_t start, end, offset;
  };
  const Case cases[] = {
      {{110000, 120000}, 110000, 120000, 30000},
      {{0, 1'000'000}, 80000, 176000, 0},
      // A range wholly past the clip's end, still inside its file.
      {{150000, 160000}, 150000, 160000, 70000},
  };
  for (const auto& c : cases) {
    auto engine = file_engine();
    EXPECT_EQ(ran(engine, "edit.trim_to_fill_selection", {{"clips", {10}}, {"start", c.range.start}, {"end", c.range.end}}),
              (Json{{"trimmed", 1}}));
    const auto& clip = clip_with_id(engine, 10);
    EXPECT_EQ(clip.start, c.start) << c.range.start;
    EXPECT_EQ(clip.start + clip.length, c.end) << c.range.start;
    EXPECT_EQ(clip.content.offset, c.offset) << c.range.start;
  }
}

TEST(EditFileTrimCommands, SyncPointsAndFadesStayInsideAndOddClipsAreSkipped) {
  auto engine = file_engine({midi_clip(3, 0, 1000), audio_clip(4, 200000, 1000, 77)});
  for (auto& clip : engine.session_mut().tracks[0].playlists[0].clips.mut()) {
    if (clip.id != 10) continue;
    clip.sync_point = 25000;
    clip.fade_out.len = 20000;
    clip.edit_locked = true;  // locks do not stop a trim
  }
  EXPECT_EQ(ran(engine, "edit.trim_to_fill_selection", {{"clips", {3, 4, 10, 55}}, {"start", 100000}, {"end", 110000}}),
            (Json{{"trimmed", 1}}));
  const auto& clip = clip_with_id(engine, 10);
  EXPECT_EQ(clip.length, 10000);
  EXPECT_EQ(clip.sync_point, 0);
  EXPECT_EQ(clip.fade_out.len, 10000);
  EXPECT_EQ(clip_with_id(engine, 3).length, 1000);
  EXPECT_EQ(clip_with_id(engine, 4).start, 200000);
}

// Track 1: clip 1 from 1,000 to 3,000; the insertion point at 1,400.
Engine fade_engine(std::int64_t insertion = 1400) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, {audio_clip(1, 1000, 2000)})};
  session.edit.selected_tracks = {1};
  session.edit.selection = {insertion, insertion};
  return engine_new(std::move(session));
}

TEST(EditFadeCommands, FadeToStartAndEndReachTheInsertionPoint) {
  auto to_start = fade_engine();
  EXPECT_EQ(ran(to_start, "edit.fade_to_start"), (Json{{"fades", 1}}));
  EXPECT_EQ(clip_with_id(to_start, 1).fade_in, (tssn::Fade{400, tssn::FadeShape::EqualPower, 0.0f}));
  auto to_end = fade_engine();
  EXPECT_EQ(ran(to_end, "edit.fade_to_end"), (Json{{"fades", 1}}));
  EXPECT_EQ(clip_with_id(to_end, 1).fade_out, (tssn::Fade{1600, tssn::FadeShape::EqualPower, 0.0f}));
  for (const auto* name : {"edit.fade_to_start", "edit.fade_to_end"}) {
    auto on_first_sample = fade_engine(1000);
    EXPECT_EQ(ran(on_first_sample, name), (Json{{"fades", 0}})) << name;
    auto outside = fade_engine(5000);
    EXPECT_EQ(ran(outside, name), (Json{{"fades", 0}})) << name;
  }
  auto engine = fade_engine();
  const auto refused = execute_command(engine, "edit.fade_to_end", {{"tracks", {42}}});
  ASSERT_FALSE(refused);
  EXPECT_NE(to_text(refused.error()).find("`edit.fade_to`"), std::string::npos) << to_text(refused.error());
}

TEST(EditFadeCommands, ClipFormSetsOneFadeExactly) {
  struct Case {
    Json params;
    bool fade_in;
    tssn::Fade fade;
  };
  const Case cases[] = {
      {{{"clip", 1}, {"side", "in"}, {"length", 300}, {"shape", "S-CURVE"}, {"curvature", -0.5}},
       true,
       {300, tssn::FadeShape::SCurve, -0.5f}},
      {{{"clip", 1}, {"side", "out"}, {"length", 9000}}, false, {2000, tssn::FadeShape::EqualPower, 0.0f}},
      {{{"clip", 1}, {"side", "out"}, {"length", 10}, {"curvature", 1}, {"shape", "linear"}},
       false,
       {10, tssn::FadeShape::Linear, 1.0f}},
  };
  for (const auto& c : cases) {
    auto engine = fade_engine();
    engine.session_mut().tracks[0].playlists[0].clips.mut()[0].time_locked = true;
    EXPECT_EQ(ran(engine, "edit.fades_create", c.params), (Json{{"fades", 1}})) << c.params.dump();
    const auto& clip = clip_with_id(engine, 1);
    EXPECT_EQ(c.fade_in ? clip.fade_in : clip.fade_out, c.fade) << c.params.dump();
    EXPECT_EQ((c.fade_in ? clip.fade_out : clip.fade_in).len, 0) << c.params.dump();
    EXPECT_EQ(clip.start, 1000);
  }
}

TEST(EditFadeCommands, FadeRequestsAreRefusedWithTheirReason) {
  struct Case {
    Json params;
    std::string reason;
  };
  const Case cases[] = {
      {{{"clip", 1}, {"side", "In"}, {"length", 10}}, "side must be in or out"},
      {{{"clip", 1}, {"side", "OUT"}, {"length", 10}}, "side must be in or out"},
      {{{"clip", 1}, {"side", "in"}, {"length", 10}, {"curvature", 1.5}},
       "curvature must be a finite number from -1 to 1"},
      {{{"clip", 1}, {"side", "in"}, {"length", 10}, {"curvature", "soft"}},
       "curvature must be a finite number from -1 to 1"},
      {{{"clip", 1}, {"side", "in"}, {"length", 10}, {"curvature", -1}, {"tracks", {1}}},
       "clip fades cannot also specify tracks or an edit range"},
      {{{"clip", 1}, {"side", "in"}, {"length", 10}, {"start", nullptr}},
       "clip fades cannot also specify tracks or an edit range"},
      {{{"side", "in"}, {"length", 10}}, "clip must be an id"},
      {{{"clip", -1}, {"side", "in"}, {"length", 10}}, "clip must be an id"},
      {{{"clip", 1}, {"side", "in"}, {"length", 0}}, "length must be a positive sample count"},
      {{{"clip", 1}, {"side", "in"}, {"length", -5}}, "length must be a positive sample count"},
      {{{"clip", 1}, {"side", "in"}, {"length", 2.5}}, "length must be a positive sample count"},
      {{{"clip", 1}, {"side", "in"}, {"length", 9223372036854775808ull}}, "length must be a positive sample count"},
      {{{"clip", 99}, {"side", "in"}, {"length", 10}}, "clip not found"},
      {{{"clip", 1}, {"side", "in"}, {"length", 10}, {"shape", 3}},
       "shape must be linear|equal power|s-curve|exponential|logarithmic"},
      {{{"curvature", 0.5}}, "curvature requires a clip and side"},
      {{{"start", 1200}, {"end", 1300}}, "the selection must cover a clip start, end or the boundary between two clips"},
  };
  for (const auto& c : cases) {
    auto engine = fade_engine();
    engine.session_mut().edit.selection = {1200, 1300};
    const auto text = document_text(engine);
    const auto revision = engine.revision();
    const auto result = execute_command(engine, "edit.fades_create", c.params);
    ASSERT_FALSE(result) << c.params.dump();
    EXPECT_EQ(to_text(result.error()), "bad parameters for `edit.fades_create`: " + c.reason) << c.params.dump();
    EXPECT_EQ(document_text(engine), text) << c.params.dump();
    // Only the range form takes the session before it can tell that it made nothing; the session
    // is put back, under a new revision.
    const bool taken = c.reason.starts_with("the selection");
    if (!taken) {
      EXPECT_EQ(engine.revision(), revision) << c.params.dump();
    }
  }
}

}  // namespace
}  // namespace tessaphon::engine
