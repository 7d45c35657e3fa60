#include "tessaphon/engine/io/recovery.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scratch_folder.hpp"
#include "session_builder.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/engine/io/recording_note.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::vector<std::uint8_t> header_for(std::uint64_t channels, std::uint64_t frames) {
  audio::WavHeaderArgs args;
  args.channels = channels;
  args.sample_rate = 48000;
  args.bits_per_sample = 32;
  args.is_float = true;
  return *audio::build_wav_header(args, frames);
}

// A take as the recorder leaves it after a crash: a header for `header_frames` frames, then
// `frames` frames of audio and `extra` bytes of a frame cut short.
std::string take_bytes(std::uint64_t channels, std::uint64_t header_frames, std::uint64_t frames, std::size_t extra = 0) {
  const auto header = header_for(channels, header_frames);
  std::string bytes(header.begin(), header.end());
  for (std::uint64_t i = 0; i < frames * channels; ++i) {
    const float sample = static_cast<float>(i % 100) / 100.0f;
    bytes.append(reinterpret_cast<const char*>(&sample), sizeof sample);
  }
  bytes.append(extra, '\x7f');
  return bytes;
}

std::uint64_t recorded_data_size(const std::string& file) {
  std::uint32_t size = 0;
  std::memcpy(&size, file.data() + header_for(2, 0).size() - 4, 4);
  return size;
}

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    origin_ = scratch_ / "Song" / "Song.tssn";
    takes_ = scratch_ / "Song" / "Audio Files";
    store_ = scratch_ / "Autosave" / "Song 1-1";
    fs::create_directories(takes_);
    fs::create_directories(store_);
    testing::write_text(store_ / "lock", "");
    testing::write_text(store_ / "origin", origin_.native());
    auto session = tssn::new_session();
    session.name = "Song";
    session.tracks.push_back(testing::track(1));
    session.tracks[0].format = {tssn::ChannelVariant::Stereo};
    session.next_id = 10;
    save_store(session);
  }

  void save_store(const tssn::Session& session) {
    testing::write_text(store_ / "session.tssn", *tssn::write_session_text(session));
  }
  void write_note(const Recording& note) { testing::write_text(store_ / "recording.json", *recording_json_text(note)); }
  AutosaveEntry entry(bool with_origin = true) const {
    return {store_, "Song", with_origin ? std::optional<std::string>(origin_.native()) : std::nullopt, {}, true};
  }
  std::vector<fs::path> folders() const { return {fs::canonical(takes_)}; }

  ScratchFolder scratch_;
  fs::path origin_;
  fs::path takes_;
  fs::path store_;
};

TEST_F(Recovery, RepairsAZeroFrameHeaderAndPlacesTheTakeAsOneStep) {
  const fs::path take = takes_ / "Track 1_01.wav";
  const std::string before = take_bytes(2, 0, 1000, 3);
  testing::write_text(take, before);
  write_note({4800, std::nullopt, std::nullopt, 48000, {{1, take.native(), 2}}});

  Engine engine = engine_new(tssn::new_session());
  const auto notes = recover_recordings(engine, entry());
  ASSERT_TRUE(notes) << notes.error();
  EXPECT_TRUE(notes->empty()) << ::testing::PrintToString(*notes);

  const std::string after = testing::read_text(take);
  const std::size_t header_size = header_for(2, 0).size();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(recorded_data_size(after), 8000u);  // 1000 whole frames; the 3 extra bytes do not count
  const auto repaired = header_for(2, 1000);
  EXPECT_EQ(after.substr(0, header_size), std::string(repaired.begin(), repaired.end()));
  EXPECT_EQ(after.substr(header_size), before.substr(header_size));  // the audio is untouched

  ASSERT_EQ(engine.undo_stack.size(), 1u);
  EXPECT_EQ(engine.undo_stack[0].title, "Record");
  EXPECT_TRUE(engine.redo_stack.empty());
  EXPECT_TRUE(engine.is_modified());
  EXPECT_EQ(engine.session_path, origin_);
  const auto& clips = engine.session().tracks.at(0).playlists.at(0).clips;
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].start, 4800);
  EXPECT_EQ(clips[0].length, 1000);
}

TEST_F(Recovery, RefusedTakeFiles) {
  const auto folders = this->folders();
  testing::write_text(takes_ / "good.wav", take_bytes(2, 0, 10));
  fs::create_symlink(takes_ / "good.wav", takes_ / "link.wav");
  fs::create_directory(takes_ / "folder.wav");
  testing::write_text(scratch_ / "elsewhere.wav", take_bytes(2, 0, 10));
  std::string off_by_one = take_bytes(2, 0, 10);
  off_by_one[20] ^= 1;
  testing::write_text(takes_ / "changed.wav", off_by_one);
  std::string odd_size = take_bytes(2, 0, 10);
  odd_size[header_for(2, 0).size() - 4] = 3;  // a data size of 3 bytes: no whole frame of 8
  testing::write_text(takes_ / "odd.wav", odd_size);
  testing::write_text(takes_ / "short.wav", take_bytes(2, 0, 0).substr(0, 40));
  testing::write_text(takes_ / "aiff.wav", "FORM" + take_bytes(2, 0, 1).substr(4));

  struct Case {
    fs::path path;
    std::uint64_t channels;
    std::uint32_t rate;
    std::string reason;
  };
  const Case cases[] = {
      {takes_ / "link.wav", 2, 48000, "not a regular file"},
      {takes_ / "folder.wav", 2, 48000, "not a regular file"},
      {takes_ / "missing.wav", 2, 48000, host::os_error_text(ENOENT)},
      {scratch_ / "elsewhere.wav", 2, 48000, "not in a folder Tessaphon records into"},
      {takes_ / "good.wav", 0, 48000, "a WAV needs channels and a sample rate"},
      {takes_ / "good.wav", 2, 0, "a WAV needs channels and a sample rate"},
      {takes_ / "good.wav", 1, 48000, "not a take Tessaphon recorded"},  // another channel count
      {takes_ / "changed.wav", 2, 48000, "not a take Tessaphon recorded"},
      {takes_ / "odd.wav", 2, 48000, "not a take Tessaphon recorded"},
      {takes_ / "short.wav", 2, 48000, "not a take Tessaphon recorded"},
      {takes_ / "aiff.wav", 2, 48000, "not a take Tessaphon recorded"},
  };
  for (const auto& c : cases) {
    const bool file = fs::is_regular_file(fs::symlink_status(c.path));
    const auto before = file ? testing::read_text(c.path) : "";
    const auto checked = repair_take_header(c.path, c.channels, c.rate, folders);
    using Checked = std::expected<TakeCheck, std::string>;
    EXPECT_EQ(checked, Checked(std::unexpected(c.reason))) << c.path;
    if (file) {
      EXPECT_EQ(testing::read_text(c.path), before) << c.path;
    }
  }

  // A file that holds only its header has it corrected, but has nothing to place.
  testing::write_text(takes_ / "empty.wav", take_bytes(2, 5, 0, 7));
  EXPECT_EQ(repair_take_header(takes_ / "empty.wav", 2, 48000, folders), TakeCheck::Empty);
  EXPECT_EQ(recorded_data_size(testing::read_text(takes_ / "empty.wav")), 0u);
}

TEST_F(Recovery, NotesAndSkips) {
  Engine engine = engine_new(tssn::new_session());
  // No recording note: the session alone comes back, with nothing to undo.
  auto notes = recover_recordings(engine, entry());
  ASSERT_TRUE(notes);
  EXPECT_TRUE(notes->empty());
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_EQ(engine.session().name, "Song");

  // A note without "rate" is no note.
  testing::write_text(takes_ / "Track 1_01.wav", take_bytes(2, 0, 10));
  testing::write_text(store_ / "recording.json",
                      R"({"start": 0, "takes": [{"track": 1, "path": ")" + (takes_ / "Track 1_01.wav").native() + R"(", "channels": 2}]})");
  notes = recover_recordings(engine, entry());
  ASSERT_TRUE(notes);
  EXPECT_TRUE(notes->empty());
  EXPECT_TRUE(engine.undo_stack.empty());

  // A missing take costs one note; an unknown key in the note is skipped.
  testing::write_text(store_ / "recording.json",
                      R"({"start": 0, "rate": 48000, "recorder": {"v": [1]}, "takes": [{"track": 1, "path": ")" +
                          (takes_ / "gone.wav").native() + R"(", "channels": 2}]})");
  notes = recover_recordings(engine, entry());
  ASSERT_TRUE(notes);
  EXPECT_THAT(*notes, ::testing::ElementsAre((takes_ / "gone.wav").native() + ": " + host::os_error_text(ENOENT)));

  // The store's session cannot be opened: the engine keeps what it had.
  testing::write_text(store_ / "session.tssn", "[");
  const auto failed = recover_recordings(engine, entry());
  EXPECT_FALSE(failed);
  EXPECT_EQ(engine.session().name, "Song");
}

TEST_F(Recovery, ContinuationFilesAndSourcePaths) {
  // The take's first file is already a source of the autosaved session; its continuations are
  // what the crash left unplaced.
  const fs::path take = takes_ / "Track 1_01.wav";
  testing::write_text(take, take_bytes(2, 10, 10));
  testing::write_text(takes_ / "Track 1_01-2.wav", take_bytes(2, 0, 20));
  testing::write_text(takes_ / "Track 1_01-3.wav", take_bytes(2, 0, 30));
  auto session = tssn::new_session();
  session.name = "Song";
  session.tracks.push_back(testing::track(1));
  session.tracks[0].format = {tssn::ChannelVariant::Stereo};
  session.sources.push_back({.id = 5, .name = "Track 1_01", .path = take.native(), .channels = 2, .frames = 10, .sample_rate = 48000});
  session.sources.push_back({.id = 6, .name = "Other", .path = "/nowhere/other.wav"});
  session.next_id = 10;
  save_store(session);
  write_note({0, std::nullopt, std::nullopt, 48000, {{1, take.native(), 2}}});

  Engine engine = engine_new(tssn::new_session());
  const auto notes = recover_recordings(engine, entry());
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->size(), 1u);  // the source whose file is gone
  EXPECT_EQ(notes->front(), "/nowhere/other.wav");  // a file that cannot be read is named alone
  const auto& sources = engine.session().sources;
  EXPECT_EQ(sources[0].path, "Audio Files/Track 1_01.wav");  // relative to the session's folder again
  EXPECT_EQ(sources[1].path, "/nowhere/other.wav");
  ASSERT_EQ(sources.size(), 4u);  // the two continuation files joined the session
  EXPECT_EQ(engine.undo_stack.size(), 1u);

  // Without an origin the session has no file and its sources keep absolute paths.
  Engine other = engine_new(tssn::new_session());
  ASSERT_TRUE(recover_recordings(other, entry(false)));
  EXPECT_EQ(other.session_path, std::nullopt);
  EXPECT_EQ(other.session().file_path, std::nullopt);
  EXPECT_EQ(other.session().sources[0].path, take.native());
}

}  // namespace
}  // namespace tessaphon::engine
