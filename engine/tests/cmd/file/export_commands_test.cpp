#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/file/file_fixture.hpp"
#include "tessaphon/engine/io/session_text_export.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::track_ok;
using testing::track_refusal;

// An audio track with three clips named "Take" (stems agree) over in-memory audio, and a MIDI
// track with one note.
Engine engine_with_clips() {
  tssn::Session session = tssn::new_session();
  testing::add_memory_source(session, 10, "Take", testing::ramp_audio(1, 4800));
  auto clips = std::vector<tssn::Clip>{testing::audio_clip(1, 0, 480, 10), testing::audio_clip(2, 1000, 480, 10),
                                       testing::audio_clip(3, 2000, 480, 10)};
  clips[0].name = "Take";
  clips[1].name = "Take";
  clips[2].name = "Take?";
  session.tracks.push_back(testing::track(20, clips));
  session.tracks.push_back(testing::track(21, {testing::midi_clip(4, 0, 96000)}, tssn::TrackKind::Midi));
  session.tracks[1].playlists[0].clips[0].content.sequence.notes.push_back({60, 100, 64, 0, 0, 960});
  session.next_id = 30;
  return engine_new(std::move(session));
}

TEST(ExportCommands, ClipFilesAreNumberedWithinTheCallAndAroundExistingFiles) {
  ScratchFolder folder;
  Engine engine = engine_with_clips();
  EXPECT_EQ(track_ok(engine, "file.export_clips", {{"dir", (folder / "a").native()}, {"clips", {1, 2, 3, 99}}}),
            Json({{"written", 3}, {"dir", (folder / "a").native()}}));
  for (const char* name : {"Take.wav", "Take-2.wav", "Take_.wav"}) EXPECT_TRUE(fs::exists(folder / "a" / name)) << name;

  testing::write_text(folder / "b" / "Take.wav", "keep");
  track_ok(engine, "file.export_clips", {{"dir", (folder / "b").native()}, {"clips", {1, 2}}});
  EXPECT_EQ(testing::read_text(folder / "b" / "Take.wav"), "keep");
  EXPECT_TRUE(fs::exists(folder / "b" / "Take-3.wav"));
}

TEST(ExportCommands, AClipTooLongToHoldIsRefusedBeforeTheFolderIsMade) {
  ScratchFolder folder;
  Engine engine = engine_with_clips();
  engine.session_mut().tracks[0].playlists[0].clips[0].length = (std::int64_t{1} << 29) + 1;
  EXPECT_EQ(track_refusal(engine, "file.export_clips", {{"dir", (folder / "x").native()}, {"clips", {2, 1}}}),
            "bad parameters for `file.export_clips`: `Take` is too long to export (at most 11185 s)");
  EXPECT_FALSE(fs::exists(folder / "x"));
}

TEST(ExportCommands, SessionTextAndSelectedTracksAskBeforeReplacing) {
  ScratchFolder folder;
  Engine engine = engine_with_clips();
  const std::string text = export_session_text(engine.session());
  EXPECT_EQ(track_ok(engine, "file.export_session_text"), Json({{"text", text}}));
  const fs::path report = folder / "report.txt";
  testing::write_text(report, "old");
  EXPECT_EQ(track_refusal(engine, "file.export_session_text", {{"path", report.native()}, {"replace", "true"}}),
            "bad parameters for `file.export_session_text`: " + report.native() +
                " already exists: pass `replace: true` to replace it");
  track_ok(engine, "file.export_session_text", {{"path", report.native()}, {"replace", true}});
  EXPECT_EQ(testing::read_text(report), text);

  engine.session_mut().edit.selected_clips = {4};  // a clip alone makes the command available
  const std::string subset = (folder / "sub" / "midi only").native();
  EXPECT_EQ(track_ok(engine, "file.export_selected_tracks_as_session", {{"path", subset}, {"tracks", {21}}}),
            Json({{"path", subset}}));
  Engine opened = engine_new(tssn::new_session());
  track_ok(opened, "session.open", {{"path", subset + ".tssn"}});
  ASSERT_EQ(opened.session().tracks.size(), 1u);
  EXPECT_EQ(opened.session().tracks[0].id, 21u);
  EXPECT_FALSE(engine.session_path);  // the open session is not the copy
}

// Points the system's temporary folder at `folder` while it lives.
class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const fs::path& folder) {
    if (const char* old = ::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderOverride() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(ScoreCommands, AScoreWithoutPathReplacesALinkPlantedUnderItsName) {
  ScratchFolder folder;
  Engine engine = engine_with_clips();
  track_ok(engine, "file.score_setup", {{"title", "Etude: No/1"}});
  testing::write_text(folder / "victim.txt", "precious");
  fs::create_symlink(folder / "victim.txt", folder / "Etude_ No_1.svg");
  Json answer;
  {
    TemporaryFolderOverride redirected(folder.path());
    answer = track_ok(engine, "file.print_score");
  }
  EXPECT_EQ(answer["path"], (folder / "Etude_ No_1.svg").native());
  EXPECT_EQ(answer["parts"], 1);
  EXPECT_EQ(testing::read_text(folder / "victim.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(folder / "Etude_ No_1.svg"));
  EXPECT_THAT(testing::read_text(folder / "Etude_ No_1.svg"), ::testing::HasSubstr("<svg"));

  const fs::path xml = folder / "part.musicxml";
  EXPECT_EQ(track_ok(engine, "file.export_rorureru", {{"path", xml.native()}})["path"], xml.native());
  EXPECT_THAT(testing::read_text(xml), ::testing::HasSubstr("Etude: No/1"));
  EXPECT_EQ(track_refusal(engine, "file.send_to_rorureru", {{"tracks", {20}}}),
            "bad parameters for `file.send_to_rorureru`: no MIDI or instrument tracks to notate");
}

TEST(ScoreCommands, SetupTakesOnlyValuesOfTheRightKind) {
  Engine engine = engine_with_clips();
  engine.session_mut().name = "Sonata";
  struct Case {
    Json params;
    Json answer;
  };
  const Case cases[] = {
      {Json::object(), {{"title", "Sonata"}, {"composer", ""}, {"bars_per_system", 4}, {"show_track_names", true}}},
      {{{"bars_per_system", 0}, {"title", 7}},
       {{"title", "Sonata"}, {"composer", ""}, {"bars_per_system", 1}, {"show_track_names", true}}},
      {{{"bars_per_system", 40}, {"show_track_names", "no"}},
       {{"title", "Sonata"}, {"composer", ""}, {"bars_per_system", 16}, {"show_track_names", true}}},
      {{{"bars_per_system", 2.9}, {"composer", "Anon"}, {"show_track_names", false}},
       {{"title", "Sonata"}, {"composer", "Anon"}, {"bars_per_system", 2}, {"show_track_names", false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(track_ok(engine, "file.score_setup", c.params), c.answer) << c.params.dump();
  engine.session_mut().name = "Renamed";  // the stored title no longer follows the session's name
  EXPECT_EQ(track_ok(engine, "file.score_setup")["title"], "Sonata");
  EXPECT_EQ(engine.undo_stack.back().title, "Score Setup...");
}

}  // namespace
}  // namespace tessaphon::engine
