#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/file/file_fixture.hpp"
#include "tessaphon/engine/io/clip_group_files.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::track_ok;
using testing::track_refusal;

// A 44.1 kHz session: an audio track with two clips of one mono source and a MIDI track.
Engine exporting_engine() {
  tssn::Session session = tssn::new_session();
  session.sample_rate = 44100;
  testing::add_memory_source(session, 10, "Kick", testing::ramp_audio(1, 44100, 44100));
  auto first = testing::audio_clip(1, 44100, 4410, 10);
  first.fade_in.len = 441;
  first.content.offset = 441;
  session.tracks.push_back(testing::track(20, {first, testing::audio_clip(2, 88200, 4410, 10)}));
  session.tracks.push_back(testing::track(21, {testing::midi_clip(3, 66150, 22050)}, tssn::TrackKind::Midi));
  session.next_id = 30;
  return engine_new(std::move(session));
}

TEST(ClipGroupCommands, AGroupFrom44100ArrivesScaledAt48000OnTracksThatCanHoldIt) {
  ScratchFolder folder;
  Engine source = exporting_engine();
  const std::string path = (folder / "Drums").native();
  EXPECT_EQ(track_ok(source, "file.export_clip_groups", {{"path", path}, {"clips", {3, 1, 2}}}),
            Json({{"clips", 3}, {"path", path}}));
  EXPECT_TRUE(fs::is_regular_file(folder / "Drums Audio" / "Kick_10.wav"));  // one WAV for both clips
  EXPECT_FALSE(fs::exists(folder / "Drums.tsgrp.part"));
  const std::string text = testing::read_text(folder / "Drums.tsgrp");
  EXPECT_THAT(text, ::testing::HasSubstr("\"audio\": {\n    \"10\": \"Drums Audio/Kick_10.wav\"\n  }"));

  // The target is a MIDI track followed by an audio track: the audio lane (first, by track
  // order) cannot go onto the MIDI track, the MIDI lane can go onto neither.
  tssn::Session session = tssn::new_session();
  session.tracks.push_back(testing::track(40, {}, tssn::TrackKind::Midi));
  session.tracks.push_back(testing::track(41, {testing::audio_clip(42, 96000, 96000, 0)}));
  session.next_id = 50;
  Engine target = engine_new(std::move(session));
  const Json answer = track_ok(target, "file.import_clip_groups",
                               {{"path", (folder / "Drums.tsgrp").native()}, {"track", 40}, {"at", 96000}});
  ASSERT_EQ(answer["clips"].size(), 3u);
  const auto& tracks = target.session().tracks;
  ASSERT_EQ(tracks.size(), 4u);
  EXPECT_TRUE(tracks[0].playlists[0].clips.empty());  // the MIDI target took no audio
  EXPECT_EQ(tracks[1].playlists[0].clips.size(), 1u);  // nor did the audio track take MIDI
  EXPECT_EQ(tracks[2].name, "Clip Group");
  EXPECT_EQ(tracks[2].kind, tssn::TrackKind::Audio);
  EXPECT_EQ(tracks[2].format.variant, tssn::ChannelVariant::Mono);
  EXPECT_EQ(tracks[3].kind, tssn::TrackKind::Midi);
  const auto& audio_lane = tracks[2].playlists[0].clips;
  ASSERT_EQ(audio_lane.size(), 2u);
  EXPECT_EQ(audio_lane[0].start, 96000);
  EXPECT_EQ(audio_lane[0].length, 4800);
  EXPECT_EQ(audio_lane[0].fade_in.len, 480);
  EXPECT_EQ(audio_lane[0].content.offset, 480);
  EXPECT_EQ(audio_lane[1].start, 96000 + 48000);
  EXPECT_EQ(audio_lane[0].group, audio_lane[1].group);
  EXPECT_EQ(tracks[3].playlists[0].clips[0].start, 96000 + 24000);
  EXPECT_EQ(target.session().sources.size(), 1u);
  EXPECT_EQ(target.session().source_audio.begin()->second->frames(), 48000u);
  EXPECT_EQ(target.session().edit.selected_clips.size(), 3u);

  EXPECT_EQ(track_ok(target, "edit.undo").is_object(), true);
  EXPECT_EQ(target.session().tracks.size(), 2u);
  EXPECT_TRUE(target.session().sources.empty());
}

TEST(ClipGroupCommands, AudioPathsMayNotLeaveTheGroupFolder) {
  ScratchFolder folder;
  Engine source = exporting_engine();
  track_ok(source, "file.export_clip_groups", {{"path", (folder / "g" / "Drums.tsgrp").native()}, {"clips", {1}}});
  const std::string good = testing::read_text(folder / "g" / "Drums.tsgrp");
  testing::write_text(folder / "outside.wav", testing::read_text(folder / "g" / "Drums Audio" / "Kick_10.wav"));
  fs::create_symlink(folder / "outside.wav", folder / "g" / "Drums Audio" / "link.wav");
  const auto with_audio = [&](const std::string& rel) {
    std::string text = good;
    text.replace(text.find("Drums Audio/Kick_10.wav"), 23, rel);
    const fs::path file = folder / "g" / ("case" + std::to_string(text.size()) + ".tsgrp");
    testing::write_text(file, text);
    return file.native();
  };
  struct Case {
    std::string rel;
    std::string text;
  };
  const std::string outside = (folder / "outside.wav").native();
  const Case cases[] = {
      {"../outside.wav", "bad parameters for `file.import_clip_groups`: audio path escapes the group folder: ../outside.wav"},
      {outside, "bad parameters for `file.import_clip_groups`: audio path escapes the group folder: " + outside},
      {"Drums Audio/link.wav",
       "bad parameters for `file.import_clip_groups`: audio path escapes the group folder: Drums Audio/link.wav"},
  };
  for (const auto& c : cases) {
    Engine target = engine_new(tssn::new_session());
    EXPECT_EQ(track_refusal(target, "file.import_clip_groups", {{"path", with_audio(c.rel)}}), c.text);
    EXPECT_TRUE(target.session().sources.empty());
  }
  Engine target = engine_new(tssn::new_session());
  EXPECT_EQ(track_ok(target, "file.import_clip_groups", {{"path", with_audio("./Drums Audio/Kick_10.wav")}})["clips"].size(),
            1u);
}

TEST(ClipGroupCommands, FilesThatAreNotGroupsAreRefused) {
  ScratchFolder folder;
  testing::write_text(folder / "wrong.tsgrp",
                      R"({"format": "tessaphon.clipgroup ", "version": 1, "sample_rate": 48000, "length": 0, "lanes": [], "audio": {}})");
  testing::write_text(folder / "short.tsgrp", R"({"format": "tessaphon.clipgroup", "version": 1, "sample_rate": 48000})");
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(track_refusal(engine, "file.import_clip_groups", {{"path", (folder / "wrong.tsgrp").native()}}),
            "bad parameters for `file.import_clip_groups`: not a Tessaphon clip group file");
  EXPECT_THAT(track_refusal(engine, "file.import_clip_groups", {{"path", (folder / "short.tsgrp").native()}}),
              ::testing::StartsWith("bad parameters for `file.import_clip_groups`: not a clip group file: missing field `length`"));
  EXPECT_EQ(track_refusal(engine, "file.export_clip_groups", {{"path", (folder / "x").native()}, {"clips", {9}}}),
            "bad parameters for `file.export_clip_groups`: no clips to export");
}

}  // namespace
}  // namespace tessaphon::engine
