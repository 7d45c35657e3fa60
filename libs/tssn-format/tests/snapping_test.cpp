#include "tessaphon/tssn/snapping.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace tessaphon::tssn;
namespace tt = tessaphon::time;

namespace {

using Positions = std::vector<std::int64_t>;

Clip clip(std::uint64_t id, std::int64_t start, std::int64_t length) {
  Clip c;
  c.id = id;
  c.start = start;
  c.length = length;
  return c;
}

Track track(std::uint64_t id, std::vector<Clip> clips) {
  Track t;
  t.id = id;
  t.playlists = {Playlist{"p", std::move(clips)}};
  return t;
}

// Clips and markers as the grid, with one clip from 100 to 200.
Session edges_session() {
  Session s = new_session();
  s.edit.grid_clips_markers = true;
  s.tracks = {track(1, {clip(10, 100, 100)})};
  return s;
}

// 48000 Hz at 24 frames per second: one frame is 2000 samples.
Session frames_session(tt::GridValue grid) {
  Session s = new_session();
  s.frame_rate = tt::FrameRate::Fps24;
  s.edit.grid = grid;
  return s;
}

}  // namespace

TEST(Snapping, ClipAndMarkerEdges) {
  const Session empty = [] {
    Session s = new_session();
    s.edit.grid_clips_markers = true;
    return s;
  }();
  EXPECT_EQ(snap_to_grid(empty, 777, {}), 777);
  EXPECT_EQ(snap_to_grid_ex(empty, 777, {}), 0);

  const Session s = edges_session();
  struct Case {
    std::int64_t at;
    std::int64_t nearest;
    std::int64_t at_or_before;
  };
  const Case cases[] = {
      {150, 100, 100}, {151, 200, 100}, {199, 200, 100},
      {200, 200, 200}, {40, 0, 0},  // the session start is strictly nearer than 100
      {50, 100, 0},                 // a tie with the session start goes to the edge
      {-50, 0, -50},                // nothing at or before: unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snap_to_grid(s, c.at, {}), c.nearest) << c.at;
    EXPECT_EQ(snap_to_grid_ex(s, c.at, {}), c.at_or_before) << c.at;
  }

  const std::uint64_t moving[] = {10};
  EXPECT_EQ(snap_to_grid(s, 150, moving), 150);  // a clip left out does not attract
  EXPECT_EQ(snap_to_grid_ex(s, 150, moving), 0);

  Session far = new_session();
  far.edit.grid_clips_markers = true;
  far.markers = {MemoryLocation{1, 1, "m", LocationKind::Marker, 1000, 1000, "", std::nullopt, 1,
                                std::nullopt}};
  EXPECT_EQ(snap_to_grid(far, 400, {}), 0);
  EXPECT_EQ(snap_to_grid(far, 600, {}), 1000);
  EXPECT_EQ(session_grid_lines(far, -5000, 5000, 10),
            (Positions{0, 1000}));  // start and end are one position
}

TEST(Snapping, HiddenClipsDoNotAttract) {
  Session s = edges_session();
  s.tracks[0].hidden = true;
  Track folder = track(2, {});
  folder.kind = TrackKind::Folder;
  folder.folder_open = false;
  Track inside = track(3, {clip(11, 300, 10)});
  inside.folder = 2;
  Track alternate = track(4, {clip(12, 500, 10)});
  alternate.playlists.push_back(Playlist{"q", {clip(13, 700, 10)}});
  alternate.active_playlist = 1;
  s.tracks.insert(s.tracks.end(), {folder, inside, alternate});
  EXPECT_EQ(snap_to_grid(s, 160, {}), 0);    // the hidden track's clip is not there
  EXPECT_EQ(snap_to_grid(s, 290, {}), 0);    // nor the clip inside the closed folder
  EXPECT_EQ(snap_to_grid(s, 520, {}), 700);  // nor the inactive playlist's
  s.tracks[1].folder_open = true;
  EXPECT_EQ(snap_to_grid(s, 290, {}), 300);
}

TEST(Snapping, EdgeLinesAreSpreadOverTheRange) {
  Session s = edges_session();
  EXPECT_EQ(session_grid_lines(s, -100, 100, 10), (Positions{0}));
  EXPECT_EQ(session_grid_lines(s, 0, 1000, 10), (Positions{0, 100, 200}));

  std::vector<Clip> clips;
  for (std::uint64_t i = 0; i < 500; ++i)
    clips.push_back(clip(100 + i, 2 * static_cast<std::int64_t>(i) + 1, 1));
  s.tracks = {track(1, clips)};
  const Positions lines = session_grid_lines(s, 0, 1000, 10);
  EXPECT_EQ(lines, (Positions{0, 100, 200, 300, 400, 500, 600, 700, 800,
                              900}));  // the first of each tenth
  EXPECT_EQ(session_grid_lines(s, 0, 1000, 1), (Positions{0}));
  EXPECT_TRUE(session_grid_lines(s, 0, 1000, 0).empty());
}

TEST(Snapping, GridValues) {
  // 120 BPM at 48000 Hz: a sixteenth note is 6000 samples.
  const Session notes = new_session();
  struct Case {
    std::int64_t at;
    std::int64_t nearest;
    std::int64_t at_or_before;
  };
  const Case note_cases[] = {
      {2999, 0, 0}, {3000, 0, 0}, {3001, 6000, 0}, {-1, 0, -6000}, {6000, 6000, 6000}};
  for (const auto& c : note_cases) {
    EXPECT_EQ(snap_to_grid(notes, c.at, {}), c.nearest) << c.at;
    EXPECT_EQ(snap_to_grid_ex(notes, c.at, {}), c.at_or_before) << c.at;
  }
  EXPECT_EQ(session_grid_lines(notes, 0, 24000, 100), (Positions{0, 6000, 12000, 18000}));
  EXPECT_EQ(session_grid_lines(notes, 0, 24000, 2),
            (Positions{0, 6000}));  // the first ones, not spread

  // Frame grids are laid out in timecode time: with the timecode starting 1000 samples into a
  // frame, the frame lines fall at 1000, 3000 ... of the timeline.
  Session frames = frames_session(tt::GridTimecode{tt::TimecodeStep::Frame});
  frames.timecode_start = 1000;
  EXPECT_EQ(snap_to_grid(frames, 1500, {}), 1000);
  EXPECT_EQ(snap_to_grid(frames, 2100, {}), 3000);
  EXPECT_EQ(snap_to_grid_ex(frames, 900, {}), -1000);
  EXPECT_EQ(session_grid_lines(frames, 0, 6000, 10), (Positions{1000, 3000, 5000}));
  frames.edit.grid = tt::GridSamples{2000};
  EXPECT_EQ(snap_to_grid(frames, 1500, {}), 2000);  // other grids ignore the timecode start
}

TEST(Snapping, FeetAndFramesCountFromTheirStart) {
  Session s = frames_session(tt::GridFeetFrames{tt::FeetFramesStep::Foot});
  s.edit.values["feet_frames.start"] = 8.0;
  // Position 0 shows frame 8 of the counter; its foot began 8 frames (16000 samples) earlier and
  // the next one begins 16000 samples later.
  EXPECT_EQ(snap_to_grid_ex(s, 0, {}), -16000);
  EXPECT_EQ(snap_to_grid(s, 0, {}), -16000);  // a tie goes to the earlier boundary
  EXPECT_EQ(snap_to_grid(s, 1, {}), 16000);
  EXPECT_EQ(session_grid_lines(s, -20000, 60000, 10), (Positions{-16000, 16000, 48000}));

  struct Case {
    double value;
    std::int64_t start;
  };
  const Case cases[] = {
      {8.9, 8},
      {-8.9, -8},
      {1e300, std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()},
      {std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    s.edit.values["feet_frames.start"] = c.value;
    EXPECT_EQ(feet_frames_start(s.edit), c.start) << c.value;
  }
  EXPECT_EQ(feet_frames_start(default_edit_state()), 0);
}

TEST(Snapping, SessionTimeText) {
  Session s = frames_session(tt::GridSamples{1});
  s.timecode_start = 48000 * 3600;
  s.edit.values["feet_frames.start"] = 8.0;
  struct Case {
    std::int64_t at;
    tt::TimeFormat format;
    const char* text;
  };
  const Case cases[] = {
      {0, tt::TimeFormat::Timecode, "01:00:00:00"},
      {2000, tt::TimeFormat::Timecode, "01:00:00:01"},
      {0, tt::TimeFormat::FeetFrames, "0+08"},
      {48000, tt::TimeFormat::Samples, "48000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_session_time(s, c.at, c.format), c.text);
    EXPECT_EQ(parse_session_time(s, c.text, c.format), c.at) << c.text;
  }
  const auto refused = parse_session_time(s, "x", tt::TimeFormat::FeetFrames);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "cannot parse `x` as a Feet+Frames value");
}
