#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/file/file_fixture.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/midi_files.hpp"
#include "wav_fixture.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::track_ok;
using testing::track_refusal;

// A file of `size` bytes that takes no disk space.
void make_sparse(const fs::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

std::string over_cap(const fs::path& path) { return path.native() + ": not a regular file or exceeds import byte limit"; }

TEST(ImportCommands, EveryImportRefusesAFileOverItsCapUnread) {
  ScratchFolder folder;
  const fs::path media = folder / "huge.wav";
  const fs::path document = folder / "huge.mid";
  const fs::path group = folder / "huge.tsgrp";
  make_sparse(media, kMediaImportByteLimit + 1);
  make_sparse(document, kDocumentImportByteLimit + 1);
  make_sparse(group, kDocumentImportByteLimit + 1);
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"file.import_audio", {{"path", media.native()}}, over_cap(media)},
      {"file.import_video", {{"path", media.native()}}, over_cap(media)},
      {"file.import_midi", {{"path", document.native()}}, over_cap(document)},
      {"file.import_clip_groups", {{"path", group.native()}}, over_cap(group)},
      {"file.import_midi", {{"path", folder.path().native()}}, over_cap(folder.path())},
      {"file.import_audio", Json::object(), "bad parameters for `file.import_audio`: `path` or `paths` required"},
      {"file.import_audio", {{"path", media.native()}, {"new_tracks", false}},
       "bad parameters for `file.import_audio`: `new_tracks: false` needs `track` or a selected audio track"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return engine_new(tssn::new_session()); });
}

TEST(ImportCommands, SessionMediaOverTheCapIsMissingNotRead) {
  ScratchFolder folder;
  fs::create_directories(folder / "Audio Files");
  make_sparse(folder / "Audio Files" / "big.wav", kMediaImportByteLimit + 1);
  tssn::Session session = tssn::new_session();
  session.sources.push_back({.id = 3, .name = "big", .path = "Audio Files/big.wav", .channels = 1});
  session.next_id = 4;
  testing::write_text(folder / "s.tssn", *tssn::write_session_text(session));
  Engine engine = engine_new(tssn::new_session());
  const Json answer = track_ok(engine, "session.open", {{"path", (folder / "s.tssn").native()}});
  EXPECT_EQ(answer["missing"], Json::array({over_cap(folder / "Audio Files" / "big.wav")}));
  EXPECT_TRUE(engine.session().source_audio.empty());
}

TEST(ImportCommands, AudioFilesComeInOrderOntoNewTracksAtTheirPosition) {
  ScratchFolder folder;
  testing::write_text(folder / "one.wav", testing::wav_bytes(1, 48000, 480));
  testing::write_text(folder / "two.wav", testing::wav_bytes(2, 48000, 960));
  Engine engine = engine_new(tssn::new_session());
  const Json answer = track_ok(engine, "file.import_audio",
                               {{"paths", {(folder / "two.wav").native(), 7}}, {"path", (folder / "one.wav").native()},
                                {"at", -50}});
  ASSERT_EQ(answer["imported"].size(), 2u);
  EXPECT_EQ(answer["imported"][0]["channels"], 2);  // `paths` first, then `path`
  EXPECT_EQ(answer["imported"][1]["frames"], 480);
  EXPECT_EQ(engine.session().tracks.size(), 2u);
  EXPECT_EQ(engine.session().tracks[0].playlists[0].clips[0].start, 0);
  EXPECT_EQ(engine.undo_stack.size(), 1u);
  EXPECT_EQ(engine.undo_stack.back().title, "Audio...");
}

TEST(ImportCommands, AMovieWhosePictureCannotBeReadBringsInItsSound) {
  ScratchFolder folder;
  testing::write_text(folder / "Clip.MOV", testing::wav_bytes(2, 48000, 480));
  Engine engine = engine_new(tssn::new_session());
  const Json answer = track_ok(engine, "file.import_video", {{"path", (folder / "Clip.MOV").native()}});
  EXPECT_TRUE(answer["video"].is_null());
  EXPECT_TRUE(answer["video_error"].is_string());
  EXPECT_EQ(answer["audio"]["frames"], 480);
  EXPECT_EQ(engine.session().sources.at(0).name, "Clip audio");
  EXPECT_THAT(engine.notices.back(), ::testing::StartsWith("Clip: imported the audio; no picture ("));

  testing::write_text(folder / "empty.mp4", "not a movie");
  EXPECT_THAT(track_refusal(engine, "file.import_video", {{"path", (folder / "empty.mp4").native()}}),
              ::testing::HasSubstr("; no usable audio stream ("));
}

TEST(ImportCommands, MidiExportedThenImportedKeepsItsNotesAndTempo) {
  ScratchFolder folder;
  tssn::Session session = tssn::new_session();
  session.tracks.push_back(testing::track(1, {testing::midi_clip(2, 48000, 96000)}, tssn::TrackKind::Midi));
  session.tracks[0].name = "Keys";
  auto& sequence = session.tracks[0].playlists[0].clips[0].content.sequence;
  sequence.notes.push_back({60, 100, 64, 0, 0, 960});
  sequence.notes.push_back({64, 90, 64, 0, 960, 480});
  session.tracks.push_back(testing::track(5));
  session.next_id = 6;
  Engine engine = engine_new(session);
  const fs::path file = folder / "keys.mid";
  const Json exported = track_ok(engine, "file.export_midi", {{"path", file.native()}});
  EXPECT_EQ(exported["bytes"], fs::file_size(file));

  Engine other = engine_new(tssn::new_session());
  const Json imported = track_ok(other, "file.import_midi", {{"path", file.native()}, {"at", 24000}});
  ASSERT_EQ(imported["tracks"].size(), 1u);
  const tssn::Track& track = other.session().tracks.at(0);
  EXPECT_EQ(track.name, "Keys");
  const tssn::Clip& clip = track.playlists[track.active_playlist].clips.at(0);
  EXPECT_EQ(clip.start, 24000);
  ASSERT_EQ(clip.content.sequence.notes.size(), 2u);
  // The clip began a second (two beats) into the session: its notes keep that distance.
  EXPECT_EQ(clip.content.sequence.notes[0].start, 1920);
  EXPECT_EQ(clip.content.sequence.notes[1].pitch, 64);

  EXPECT_EQ(track_refusal(engine, "file.export_midi", {{"path", file.native()}, {"tracks", {5}}}),
            "bad parameters for `file.export_midi`: none of the requested tracks hold MIDI");
}

}  // namespace
}  // namespace tessaphon::engine
