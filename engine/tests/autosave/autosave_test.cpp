#include "tessaphon/engine/autosave/autosave.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

#include "scratch_folder.hpp"
#include "tessaphon/tssn/session_reader.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

std::shared_ptr<const tssn::SourceAudio> audio(float value) {
  auto a = std::make_shared<tssn::SourceAudio>();
  a->channels = {{value, value}, {value, -value}};
  a->sample_rate = 48000;
  return a;
}

tssn::Source source(std::uint64_t id, const char* name, std::string path) {
  return tssn::Source{.id = id, .name = name, .path = std::move(path), .channels = 2, .frames = 2, .sample_rate = 48000};
}

AutosaveMessage snapshot(tssn::Session session, std::optional<fs::path> path = std::nullopt,
                         std::optional<Recording> recording = std::nullopt) {
  return {AutosaveMessage::Snapshot{std::move(recording), std::move(path),
                                    std::make_shared<const tssn::Session>(std::move(session))}};
}

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
  return names;
}

tssn::Session stored_session(const AutosaveStore& store) {
  auto read = tssn::parse_session_text(testing::read_text(store.folder / "session.tssn"));
  EXPECT_TRUE(read) << read.error().display();
  return read ? *read : tssn::Session{};
}

void pass(AutosaveWorker& worker, AutosaveMessage message) {
  worker.pending = std::get<AutosaveMessage::Snapshot>(std::move(message.body));
  autosave_write_pass(worker);
  ASSERT_EQ(worker.last_error, std::nullopt);
}

TEST(AutosavePass, KeepsAudioThatExistsOnlyInMemory) {
  ScratchFolder scratch;
  testing::write_text(scratch / "kept.wav", "RIFF");
  AutosaveWorker worker;
  worker.root = scratch / "Autosave";

  auto session = tssn::new_session();
  session.name = "Demo";
  const auto shared = audio(0.5f);
  session.sources = {
      source(1, "Kick", "Audio Files/Kick.wav"),  // relative, never saved: in memory only
      source(2, "Snare", ""),                     // shares its buffer with the hi-hat
      source(3, "Hats", ""),
      source(4, "Bass", (scratch / "kept.wav").native()),  // on disk
      source(5, "Pad", "Audio Files/Pad.wav"),             // neither file nor audio
  };
  session.source_audio = {{1, audio(0.25f)}, {2, shared}, {3, shared}, {4, audio(0.75f)}};
  pass(worker, snapshot(session));

  ASSERT_TRUE(worker.store);
  const AutosaveStore& store = *worker.store;
  EXPECT_EQ(testing::mode_of(store.folder), 0700u);
  EXPECT_EQ(testing::read_text(store.folder / "origin"), "");
  EXPECT_THAT(folder_names(store.folder / "Audio Files"), UnorderedElementsAre("Kick 1.wav", "Snare 2.wav"));
  const auto stored = stored_session(store);
  const fs::path audio_folder = store.folder / "Audio Files";
  EXPECT_EQ(stored.sources[0].path, (audio_folder / "Kick 1.wav").native());
  EXPECT_TRUE(stored.sources[0].unsaved);
  EXPECT_EQ(stored.sources[2].path, (audio_folder / "Snare 2.wav").native());
  EXPECT_EQ(stored.sources[3].path, (scratch / "kept.wav").native());
  EXPECT_FALSE(stored.sources[3].unsaved);
  EXPECT_EQ(stored.sources[4].path, "Audio Files/Pad.wav");

  // The next pass writes no audio again; a source the session dropped loses its file, and a
  // source that is now marked unsaved is copied although its file exists.
  const auto kick_written = fs::last_write_time(audio_folder / "Kick 1.wav");
  session.sources.erase(session.sources.begin() + 1);
  session.source_audio.erase(2);
  session.sources[2].unsaved = true;
  pass(worker, snapshot(session));
  EXPECT_EQ(fs::last_write_time(audio_folder / "Kick 1.wav"), kick_written);
  EXPECT_THAT(folder_names(audio_folder), UnorderedElementsAre("Kick 1.wav", "Snare 2.wav", "Bass 3.wav"));

  session.sources.resize(1);
  pass(worker, snapshot(session));
  EXPECT_THAT(folder_names(audio_folder), ElementsAre("Kick 1.wav"));
}

TEST(AutosavePass, OriginAndRecordingNote) {
  ScratchFolder scratch;
  AutosaveWorker worker;
  worker.root = scratch / "Autosave";
  auto session = tssn::new_session();
  session.sources = {source(1, "Vox", "Audio Files/Vox.wav")};  // read beside the session file
  const Recording note{0, std::nullopt, std::nullopt, 48000, {{1, "/x/Vox_01.wav", 1}}};

  pass(worker, snapshot(session, fs::path("relative/Song.tssn"), note));
  const fs::path folder = worker.store->folder;
  const auto absolute = fs::current_path() / "relative" / "Song.tssn";
  EXPECT_EQ(testing::read_text(folder / "origin"), absolute.native());
  EXPECT_EQ(stored_session(*worker.store).sources[0].path, (fs::current_path() / "relative/Audio Files/Vox.wav").native());
  EXPECT_EQ(parse_recording_json(testing::read_text(folder / "recording.json")), note);

  pass(worker, snapshot(session, fs::path("relative/Song.tssn")));
  EXPECT_FALSE(fs::exists(folder / "recording.json"));
  EXPECT_FALSE(fs::exists(folder / "session.tmp"));
}

TEST(AutosaveThread, StoreFollowsTheSessionOnTheRealFileSystem) {
  ScratchFolder scratch;
  const fs::path root = scratch / "Autosave";
  auto session = tssn::new_session();
  session.name = "Song";

  AutosaveHandle first = spawn_autosave(root);
  AutosaveHandle second = spawn_autosave(root);
  // The session differs from its file: each instance keeps a store of its own.
  autosave_send(first, snapshot(session));
  autosave_send(second, snapshot(session));
  ASSERT_TRUE(autosave_flush(first));
  ASSERT_TRUE(autosave_flush(second));
  auto stores = folder_names(root);
  ASSERT_EQ(stores.size(), 2u);
  for (const auto& name : stores) {
    EXPECT_EQ(testing::mode_of(root / name), 0700u);
    EXPECT_TRUE(fs::exists(root / name / "session.tssn"));
  }
  EXPECT_TRUE(list_autosaves(root).empty());  // both are held

  // Saved again: the store goes.
  autosave_send(first, {AutosaveMessage::Finish{false}});
  ASSERT_TRUE(autosave_flush(first));
  ASSERT_EQ(folder_names(root).size(), 1u);

  // The next change makes a new store with a new name.
  autosave_send(first, snapshot(session));
  ASSERT_TRUE(autosave_flush(first));
  const auto now = folder_names(root);
  ASSERT_EQ(now.size(), 2u);

  // An exit with unsaved changes keeps the store for the next start.
  autosave_send(second, {AutosaveMessage::Finish{true}});
  ASSERT_TRUE(autosave_flush(second));
  second = AutosaveHandle();
  const auto offered = list_autosaves(root);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].name, "Song");
  EXPECT_EQ(take_autosave_error(first), std::nullopt);
}

TEST(AutosaveThread, StoreOfAKilledProcessIsOffered) {
  ScratchFolder scratch;
  const fs::path root = scratch / "Autosave";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto session = tssn::new_session();
    session.name = "Crashed";
    AutosaveHandle handle = spawn_autosave(root);
    autosave_send(handle, snapshot(session, scratch / "Crashed.tssn"));
    const char done = autosave_flush(handle) ? 'y' : 'n';
    (void)!::write(ready[1], &done, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(done, 'y');
  EXPECT_TRUE(list_autosaves(root).empty());  // the child still holds its store
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const auto offered = list_autosaves(root);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].name, "Crashed");
  EXPECT_EQ(offered[0].origin, (scratch / "Crashed.tssn").native());
  EXPECT_FALSE(offered[0].has_recording);
}

TEST(AutosaveThread, TellsWhenAPassWroteOrFailedAndWhenItEnds) {
  ScratchFolder scratch;
  testing::write_text(scratch / "file", "");
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing store" : "working store");
    auto calls = std::make_shared<std::atomic<int>>(0);
    {
      AutosaveHandle handle = spawn_autosave(
          fails ? scratch / "file" / "Autosave" : scratch / "Autosave", [calls] { ++*calls; });
      EXPECT_TRUE(autosave_flush(handle));  // nothing pending: nothing to tell
      EXPECT_EQ(calls->load(), 0);
      autosave_send(handle, snapshot(tssn::new_session()));
      EXPECT_EQ(autosave_flush(handle).has_value(), !fails);
      EXPECT_EQ(calls->load(), 1);
    }
    EXPECT_EQ(calls->load(), 2);  // the thread ended
  }
}

TEST(AutosaveThread, FailuresReachTheCaller) {
  ScratchFolder scratch;
  testing::write_text(scratch / "file", "");
  AutosaveHandle handle = spawn_autosave(scratch / "file" / "Autosave");
  // Nothing pending: success.
  EXPECT_TRUE(autosave_flush(handle));
  autosave_send(handle, snapshot(tssn::new_session()));
  const auto failed = autosave_flush(handle);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (scratch / "file" / "Autosave").native() + ": " + host::os_error_text(ENOTDIR));
  EXPECT_EQ(take_autosave_error(handle), std::nullopt);  // answered once, not shown again
  // A flush with nothing new pending answers the last pass's error.
  EXPECT_EQ(autosave_flush(handle), failed);

  AutosaveHandle never_started;
  autosave_send(never_started, {AutosaveMessage::Finish{false}});
  EXPECT_EQ(take_autosave_error(never_started), "the autosave thread stopped");
  EXPECT_EQ(autosave_flush(never_started), AutosaveReply(std::unexpected(std::string("the autosave thread stopped"))));
}

}  // namespace
}  // namespace tessaphon::engine
