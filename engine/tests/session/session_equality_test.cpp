#include "tessaphon/engine/session/session_equality.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "session_builder.hpp"
#include "tessaphon/engine/io/path_compare.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::track;

tssn::Session sample_session() {
  auto session = tssn::new_session();
  session.tracks.push_back(track(1, {audio_clip(3, 0, 100)}));
  session.tracks.push_back(track(2));
  session.sources.push_back(tssn::Source{.id = 7, .name = "Kick", .path = "Audio Files/Kick.wav"});
  session.source_audio.emplace(7, std::make_shared<const tssn::SourceAudio>());
  session.file_path = "/home/user/Song/Song.tssn";
  return session;
}

TEST(SessionEquality, CopyIsEqualAndSharesTheAudio) {
  const auto session = sample_session();
  const auto copy = session;
  EXPECT_TRUE(session_equals(session, copy));
  EXPECT_EQ(copy.source_audio.at(7).get(), session.source_audio.at(7).get());
  EXPECT_EQ(session.source_audio.at(7).use_count(), 2);
}

TEST(SessionEquality, ViewAndSelectionDoNotCount) {
  const std::function<void(tssn::Session&)> changes[] = {
      [](auto& s) {
        s.edit.selection = {10, 20};
      },
      [](auto& s) { s.edit.selected_tracks = {1}; },
      [](auto& s) { s.edit.selected_clips = {3}; },
      [](auto& s) { s.edit.playhead = 4800; },
      [](auto& s) { s.edit.zoom.samples_per_px = 12.0; },
      [](auto& s) { s.edit.zoom.scroll = 99; },
      [](auto& s) { s.edit.zoom.waveform_zoom = 3.0f; },
      [](auto& s) { s.edit.zoom.presets[2] = 1.0; },
      [](auto& s) {
        s.edit.timeline_selection = {5, 6};
      },
      [](auto& s) { s.file_path = "/home/user//Song/./Song.tssn"; },
      [](auto& s) { time::rebuild_tempo_times(s.tempo); },  // derived, rebuilt from the events
      [](auto& s) { s.tracks[0].mixer.record_arm = true; },
      [](auto& s) { s.tracks[1].mixer.input_monitor = true; },
  };
  const auto base = sample_session();
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    auto changed = base;
    changes[i](changed);
    EXPECT_TRUE(session_equals(base, changed)) << "change " << i;
  }
}

TEST(SessionEquality, DocumentChangesCount) {
  const std::function<void(tssn::Session&)> changes[] = {
      [](auto& s) { s.edit.selected_sources = {7}; },
      [](auto& s) { s.edit.zoom_toggle = tssn::ZoomToggle{}; },
      [](auto& s) { s.edit.rulers.push_back("markers"); },
      [](auto& s) { s.edit.flags.emplace("snap"); },
      [](auto& s) { s.edit.values["x"] = 1.0; },
      [](auto& s) { s.tracks[1].height.kind = tssn::TrackHeight::Kind::Large; },
      [](auto& s) { s.tracks[1].view = "volume"; },
      [](auto& s) { s.tracks[1].mixer.automation_mode = tssn::AutomationMode::Touch; },
      [](auto& s) { s.tracks[1].mixer.inserts.emplace_back(); },
      [](auto& s) { std::swap(s.tracks[0], s.tracks[1]); },
      [](auto& s) { s.tracks[0].playlists[0].clips[0].gain_db = 1.0f; },
      [](auto& s) { s.tempo.tempos.edit([](auto& t) { t[0].bpm = 90.0; }); },
      [](auto& s) { s.next_id += 1; },
      [](auto& s) { s.file_path.reset(); },
      [](auto& s) { s.file_path = "/home/user/Song/Other.tssn"; },
      [](auto& s) { s.sources[0].unsaved = true; },
      [](auto& s) { s.room_tone = tssn::RoomTone{}; },
      // An equal but separate record of the same audio is new audio.
      [](auto& s) { s.source_audio[7] = std::make_shared<const tssn::SourceAudio>(); },
      [](auto& s) { s.source_audio.erase(7); },
  };
  const auto base = sample_session();
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    auto changed = base;
    changes[i](changed);
    EXPECT_FALSE(session_equals(base, changed)) << "change " << i;
    EXPECT_FALSE(session_equals(changed, base)) << "change " << i;
  }
}

TEST(SessionEquality, NanNeverEqualsItselfInTracksComparedRecordByRecord) {
  auto session = sample_session();
  auto other = sample_session();
  session.tracks[0].mixer.volume_db = std::numeric_limits<float>::quiet_NaN();
  other.tracks[0].mixer.volume_db = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(session_equals(session, other));
  // A track both sessions share is one record, unchanged since the other session was taken.
  EXPECT_TRUE(session_equals(session, session));
  session.tracks[0].mixer.volume_db = -0.0f;
  auto positive = session;
  positive.tracks[0].mixer.volume_db = 0.0f;
  EXPECT_TRUE(session_equals(session, positive));
}

TEST(PathCompare, ComponentsDecide) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"/a/b", "/a//b", true},  {"/a/b/", "/a/b", true}, {"/a/./b", "/a/b", true},
      {"a/b", "/a/b", false},   {"./a", "a", false},     {"./a", ".//a", true},
      {"/a/../b", "/b", false}, {"", "", true},          {"", ".", false},
      {"/", "//", true},        {"a/b", "a/c", false},   {"a", "a/b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paths_equal(std::string_view(c.a), std::string_view(c.b)), c.equal)
        << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace tessaphon::engine
