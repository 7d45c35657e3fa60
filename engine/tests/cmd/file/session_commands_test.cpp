#include "tessaphon/engine/cmd/file/session_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/file/file_fixture.hpp"
#include "tessaphon/engine/demo/demo_session.hpp"
#include "tessaphon/engine/io/session_open.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::track_ok;
using testing::track_refusal;

// Three in-memory sources: "Kick" and "Kick again" play one buffer, the second "Kick" another.
Engine engine_with_memory_audio() {
  tssn::Session session = tssn::new_session();
  session.tracks.push_back(testing::track(1, {testing::audio_clip(2, 0, 100, 10)}));
  const auto shared = testing::ramp_audio(2, 300);
  testing::add_memory_source(session, 10, "Kick", shared);
  testing::add_memory_source(session, 11, "Kick again", shared);
  testing::add_memory_source(session, 12, "Kick", testing::ramp_audio(1, 200, 48000, 0.002f));
  return engine_new(std::move(session));
}

std::string document_of(const Engine& engine) { return *tssn::write_session_text(engine.session()); }

TEST(SessionCommands, SaveWritesEachBufferOnceAndASecondSaveNothing) {
  ScratchFolder folder;
  Engine engine = engine_with_memory_audio();
  const std::string target = (folder / "Song" / "mysong").native();
  EXPECT_EQ(track_ok(engine, "session.save_as", {{"path", target}}),
            Json({{"path", target}, {"audio_files_written", 2}}));
  const auto& sources = engine.session().sources;
  EXPECT_EQ(sources[0].path, "Audio Files/Kick.wav");
  EXPECT_EQ(sources[1].path, "Audio Files/Kick.wav");  // the same buffer, the same file
  EXPECT_EQ(sources[2].path, "Audio Files/Kick_01.wav");  // another buffer whose stem collides
  EXPECT_FALSE(sources[0].unsaved);
  EXPECT_EQ(engine.session().name, "mysong");
  EXPECT_EQ(engine.session_path, fs::path(target + ".tssn"));
  EXPECT_FALSE(engine.is_modified());
  EXPECT_TRUE(fs::is_regular_file(folder / "Song" / "Audio Files" / "Kick_01.wav"));
  EXPECT_FALSE(fs::exists(folder / "Song" / "mysong.tssn.tmp"));

  EXPECT_EQ(track_ok(engine, "session.save"), Json({{"path", target + ".tssn"}, {"audio_files_written", 0}}));
  EXPECT_FALSE(fs::exists(folder / "Song" / "Backups"));  // the document did not change

  engine.session_mut().comments = "second verse";
  const std::string before = testing::read_text(target + ".tssn");
  track_ok(engine, "session.save");
  EXPECT_EQ(testing::read_text(folder / "Song" / "Backups" / "mysong backup 1.tssn"), before);
  EXPECT_EQ(testing::read_text(target + ".tssn"), document_of(engine));
}

TEST(SessionCommands, OpeningWhatWasSavedGivesTheSameSessionAndRevertDropsChanges) {
  ScratchFolder folder;
  Engine engine = engine_with_memory_audio();
  const fs::path file = folder / "a.tssn";
  track_ok(engine, "session.save_as", {{"path", file.native()}});

  Engine opened = engine_new(tssn::new_session());
  EXPECT_EQ(track_ok(opened, "session.open", {{"path", file.native()}}),
            Json({{"name", "a"}, {"tracks", 1}, {"missing", Json::array()}}));
  EXPECT_EQ(document_of(opened), document_of(engine));
  const auto& audio = opened.session().source_audio;
  ASSERT_EQ(audio.size(), 3u);
  EXPECT_EQ(audio.at(10), audio.at(11));  // one file, one buffer
  EXPECT_EQ(audio.at(10)->channels, engine.session().source_audio.at(10)->channels);

  opened.session_mut().comments = "an edit";
  opened.session_mut().tracks.clear();
  EXPECT_EQ(track_ok(opened, "session.revert"), Json::object());
  EXPECT_EQ(document_of(opened), document_of(engine));
  EXPECT_TRUE(opened.undo_stack.empty());
  EXPECT_FALSE(opened.is_modified());
}

TEST(SessionCommands, SaveCopyAndTemplateLeaveTheEngineAlone) {
  ScratchFolder folder;
  Engine engine = engine_with_memory_audio();
  EXPECT_EQ(track_ok(engine, "session.save_copy", {{"path", (folder / "copy").native()}}),
            Json({{"path", (folder / "copy").native()}, {"audio_files_written", 2}}));
  EXPECT_FALSE(engine.session_path);
  EXPECT_TRUE(engine.session().sources[0].unsaved);

  track_ok(engine, "session.save_template", {{"path", (folder / "tpl").native()}});
  Engine from_template = engine_new(tssn::new_session());
  track_ok(from_template, "session.open", {{"path", (folder / "tpl.tssn").native()}});
  EXPECT_EQ(from_template.session().tracks.size(), 1u);
  EXPECT_TRUE(from_template.session().tracks[0].playlists[0].clips.empty());
  EXPECT_TRUE(from_template.session().sources.empty());
}

TEST(SessionCommands, NewAndCloseForgetTheFile) {
  ScratchFolder folder;
  Engine engine = engine_with_memory_audio();
  track_ok(engine, "session.save_as", {{"path", (folder / "s").native()}});
  EXPECT_EQ(track_ok(engine, "session.new", {{"name", "Demo"}, {"sample_rate", 44100.5}, {"bit_depth", "16"}}),
            Json({{"name", "Demo"}, {"sample_rate", 44101}}));
  EXPECT_EQ(engine.session().bit_depth, tssn::BitDepth::Int16);
  EXPECT_FALSE(engine.session_path);
  EXPECT_EQ(track_refusal(engine, "session.revert"), "`session.revert` is not available: the session has not been saved");
  track_ok(engine, "session.close");
  EXPECT_EQ(engine.session().name, "Untitled");

  // The demo keeps its own rate and takes the name asked for.
  const auto demo = build_demo_session();
  EXPECT_EQ(track_ok(engine, "session.new", {{"template", "demo"}, {"sample_rate", 96000}}),
            Json({{"name", "Untitled"}, {"sample_rate", demo.sample_rate}}));
  EXPECT_EQ(engine.session().tracks.size(), demo.tracks.size());
  EXPECT_EQ(track_refusal(engine, "session.new", {{"template", "demo"}, {"sample_rate", 8}}),
            "bad parameters for `session.new`: invalid sample rate 8");
}

TEST(SessionCommands, OpenKeepsAnAbsolutePathForARelativeOne) {
  ScratchFolder folder;
  Engine engine = engine_with_memory_audio();
  track_ok(engine, "session.save_as", {{"path", (folder / "rel.tssn").native()}});
  const fs::path relative = fs::relative(folder / "rel.tssn", fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  Engine opened = engine_new(tssn::new_session());
  track_ok(opened, "session.open", {{"path", relative.native()}});
  ASSERT_TRUE(opened.session_path);
  EXPECT_TRUE(opened.session_path->is_absolute());
  EXPECT_TRUE(fs::equivalent(*opened.session_path, folder / "rel.tssn"));
}

TEST(SessionCommands, RefusalsWriteAndChangeNothing) {
  ScratchFolder folder;
  const std::string taken = (folder / "taken.tssn").native();
  testing::write_text(taken, "{}");
  const std::string huge = (folder / "huge.tssn").native();
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, (off_t{256} << 20) + 1), 0);  // sparse: no disk space taken
    ::close(fd);
  }
  std::string newer = *tssn::write_session_text(tssn::new_session());
  newer.replace(newer.find("\"format_version\": 1"), 19, "\"format_version\": 2");
  testing::write_text(folder / "newer.tssn", newer);
  testing::write_text(folder / "latin1.tssn", "{\"name\": \"Caf\xe9\"}");

  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"session.save", Json::object(), "bad parameters for `session.save`: no path yet: pass `path` (Save As)"},
      {"session.save_as", {{"path", 5}}, "bad parameters for `session.save_as`: `path` required"},
      {"session.save_copy", Json::object(), "bad parameters for `session.save_copy`: `path` required"},
      {"session.open", Json::object(), "bad parameters for `session.open`: `path` required"},
      {"session.save_as", {{"path", taken}},
       "bad parameters for `session.save_as`: " + taken + " already exists: pass `replace: true` to replace it"},
      {"session.save_template", {{"path", taken}, {"replace", "true"}},
       "bad parameters for `session.save_template`: " + taken + " already exists: pass `replace: true` to replace it"},
      {"session.open", {{"path", huge}}, huge + " is too large to open (over 256 MiB)"},
      {"session.open", {{"path", (folder / "newer.tssn").native()}},
       "session file version 2 is newer than this Tessaphon supports"},
      {"session.open", {{"path", (folder / "latin1.tssn").native()}},
       (folder / "latin1.tssn").native() + ": not a Tessaphon session"},
      {"session.new", {{"sample_rate", 7999}}, "bad parameters for `session.new`: invalid sample rate 7999"},
      {"session.new", {{"sample_rate", -1}}, "bad parameters for `session.new`: invalid sample rate 0"},
  };
  testing::expect_refusals_change_nothing(cases, engine_with_memory_audio);
  EXPECT_EQ(testing::read_text(taken), "{}");
  EXPECT_FALSE(fs::exists(folder / "Audio Files"));
}

}  // namespace
}  // namespace tessaphon::engine
