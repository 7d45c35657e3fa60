#include "tessaphon/engine/autosave/autosave_store.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/core.h>

#include "scratch_folder.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_text;

void set_mtime(const fs::path& path, std::int64_t seconds, long nanoseconds = 0) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A left-behind store: lock, a session named `name` written at `seconds`, and an origin.
fs::path make_store(const fs::path& root, const char* folder, const char* name, std::int64_t seconds,
                    const std::string& origin = "") {
  const fs::path dir = root / folder;
  write_text(dir / "lock", "");
  write_text(dir / "origin", origin);
  write_text(dir / "session.tssn", fmt::format(R"({{"format_version": 1, "name": "{}"}})", name));
  set_mtime(dir / "session.tssn", seconds);
  return dir;
}

std::vector<std::string> names(const std::vector<AutosaveEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

TEST(AutosaveStore, MissingRootListsNothingAndCreatesNothing) {
  ScratchFolder scratch;
  EXPECT_TRUE(list_autosaves(scratch / "Autosave").empty());
  EXPECT_FALSE(fs::exists(scratch / "Autosave"));
}

TEST(AutosaveStore, ListingKeepsWhatCanBeRecoveredAndDeletesStaleStores) {
  ScratchFolder scratch;
  const fs::path root = scratch / "Autosave";
  const fs::path saved = scratch / "Song.tssn";
  write_text(saved, "{}");
  set_mtime(saved, 2000);

  write_text(root / "dead" / "lock", "");  // died before its first pass
  make_store(root, "saved-later", "A", 1999, saved.native());
  make_store(root, "saved-same-time", "B", 2000, saved.native());
  make_store(root, "recording", "C", 2000, saved.native());
  write_text(root / "recording" / "recording.json", "{}");
  make_store(root, "never-saved", "D", 3000);
  make_store(root, "origin-gone", "E", 1000, (scratch / "gone.tssn").native());
  make_store(root, "not-a-session", "F", 1000);
  write_text(root / "not-a-session" / "session.tssn", "[1, 2");
  set_mtime(root / "not-a-session" / "session.tssn", 1000);
  make_store(root, "newer", "G", 3000, saved.native());
  set_mtime(root / "newer" / "session.tssn", 3000, 5);  // same second, later nanoseconds
  const fs::path running = make_store(root, "running", "H", 5000);
  write_text(root / "plain-file", "x");
  write_text(root / "no-lock" / "session.tssn", "{}");

  base::FileHandle held(::open((running / "lock").c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.fd(), LOCK_EX | LOCK_NB), 0);

  const auto entries = list_autosaves(root);
  // E and F have the same time: they keep their folder order.
  std::vector<std::string> tied;
  for (const auto& e : fs::directory_iterator(root)) {
    const auto name = e.path().filename().native();
    if (name == "origin-gone") tied.push_back("E");
    if (name == "not-a-session") tied.push_back("not-a-session");
  }
  ASSERT_EQ(tied.size(), 2u);
  EXPECT_THAT(names(entries), ::testing::ElementsAre("G", "D", "C", tied[0], tied[1]));
  for (const char* gone : {"dead", "saved-later", "saved-same-time"}) EXPECT_FALSE(fs::exists(root / gone)) << gone;
  for (const char* kept : {"running", "plain-file", "no-lock", "recording"}) EXPECT_TRUE(fs::exists(root / kept)) << kept;

  const auto& recording = entries[2];
  EXPECT_TRUE(recording.has_recording);
  EXPECT_EQ(recording.origin, saved.native());
  EXPECT_EQ(recording.modified, (FileTime{2000, 0}));
  EXPECT_EQ(entries[1].origin, std::nullopt);  // an empty origin is a session never saved
  EXPECT_EQ(entries[1].folder, root / "never-saved");
}

TEST(AutosaveStore, DeeplyNestedDocumentsDoNotStopTheListing) {
  ScratchFolder scratch;
  const fs::path root = scratch / "Autosave";
  const std::string deep(1000000, '[');
  make_store(root, "cut-short", "", 1000);
  write_text(root / "cut-short" / "session.tssn", R"({"x": )" + deep);
  make_store(root, "closed", "", 2000);
  write_text(root / "closed" / "session.tssn", R"({"x": )" + deep + std::string(1000000, ']') + R"(, "name": "Deep"})");
  set_mtime(root / "cut-short" / "session.tssn", 1000);
  set_mtime(root / "closed" / "session.tssn", 2000);
  EXPECT_THAT(names(list_autosaves(root)), ::testing::ElementsAre("Deep", "cut-short"));
}

TEST(AutosaveStore, NewStoresAreLockedAndNamedApart) {
  ScratchFolder scratch;
  const fs::path root = scratch / "Settings" / "Autosave";
  // Names for the coming moments are taken, once and twice over, so the store needs "-3". The
  // window is prepared again should preparing it outlast it.
  const auto now_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  fs::create_directories(root);
  std::expected<AutosaveStore, std::string> store = std::unexpected("not made");
  for (int attempt = 0; attempt < 5 && !store; ++attempt) {
    const auto start = now_ms();
    for (auto ms = start; ms < start + 300; ++ms) {
      const auto base = fmt::format("My_Song {}-{}", ms, ::getpid());
      fs::create_directory(root / base);
      fs::create_directory(root / (base + "-2"));
    }
    if (now_ms() < start + 250) store = create_autosave_store(root, "My/Song");
  }
  ASSERT_TRUE(store) << store.error();
  EXPECT_TRUE(store->folder.filename().native().ends_with(fmt::format("-{}-3", ::getpid()))) << store->folder;
  EXPECT_EQ(testing::mode_of(store->folder), 0700u);
  EXPECT_EQ(fs::file_size(store->folder / "lock"), 0u);

  // While it is held, the listing leaves it alone; once given up and kept, it is a left-behind
  // store without a session, which the listing deletes.
  write_text(store->folder / "session.tssn", R"({"name": "My/Song"})");
  const fs::path folder = store->folder;
  EXPECT_TRUE(list_autosaves(root).empty());
  close_autosave_store(std::move(*store), true);
  const auto entries = list_autosaves(root);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "My/Song");

  auto second = create_autosave_store(root, "Other");
  ASSERT_TRUE(second);
  const fs::path second_folder = second->folder;
  close_autosave_store(std::move(*second), false);
  EXPECT_FALSE(fs::exists(second_folder));
  EXPECT_TRUE(fs::exists(folder));

  // A missing root is made with its parents, each private.
  const auto fresh = create_autosave_store(scratch / "Fresh" / "Autosave", "x");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(testing::mode_of(scratch / "Fresh"), 0700u);
  EXPECT_EQ(testing::mode_of(scratch / "Fresh" / "Autosave"), 0700u);
  const auto blocked = create_autosave_store(scratch / "Fresh" / "Autosave" / fresh->folder.filename() / "lock", "y");
  ASSERT_FALSE(blocked);
  EXPECT_THAT(blocked.error(), ::testing::EndsWith(host::os_error_text(EEXIST)));
}

TEST(AutosaveStore, ReplaceFileKeepsTheOldVersionOnFailure) {
  ScratchFolder scratch;
  const fs::path target = scratch / "session.tssn";
  ASSERT_TRUE(replace_file(target, "one"));
  ASSERT_TRUE(replace_file(target, "two"));
  EXPECT_EQ(testing::read_text(target), "two");
  EXPECT_FALSE(fs::exists(scratch / "session.tmp"));

  const fs::path missing = scratch / "no" / "origin";
  const auto refused = replace_file(missing, "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), missing.native() + ": " + host::os_error_text(ENOENT));

  // The temporary cannot be renamed over a folder: the folder stays and the temporary goes.
  fs::create_directory(scratch / "recording.json");
  EXPECT_FALSE(replace_file(scratch / "recording.json", "{}"));
  EXPECT_TRUE(fs::is_directory(scratch / "recording.json"));
  EXPECT_FALSE(fs::exists(scratch / "recording.tmp"));
}

TEST(AutosaveStore, UniqueFolders) {
  ScratchFolder scratch;
  for (const char* prefix : {"", ".", "..", "a/b", "a\\b", "/"}) {
    const auto refused = make_unique_folder(scratch.path(), prefix);
    ASSERT_FALSE(refused) << prefix;
    EXPECT_EQ(refused.error().message, "the folder prefix must be a single name") << prefix;
  }
  const auto made = make_unique_folder(scratch.path(), "Tessaphon");
  ASSERT_TRUE(made);
  const auto name = made->filename().native();
  EXPECT_EQ(name.size(), std::string("Tessaphon-").size() + 32);
  EXPECT_TRUE(std::all_of(name.begin() + 10, name.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
  EXPECT_EQ(testing::mode_of(*made), 0700u);
  EXPECT_FALSE(make_unique_folder(scratch / "missing", "Tessaphon"));
}

}  // namespace
}  // namespace tessaphon::engine
