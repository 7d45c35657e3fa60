#include "nightly_session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "profile_test_support.hpp"

namespace tessaphon::app {
namespace {

using testing::LogCapture;
using testing::TempFolder;

const std::string fresh_state =
    R"({"channel":"nightly-v1","commit":null,"schema_version":1,"version":"0.21.0"})";
const std::string not_regular =
    "Nightly session state must be a regular file, not an alias or directory";
const std::string changed =
    "Nightly session state was left intact: Nightly session state changed; leaving it intact";

// Another process's hold on the profile: its own open file description with the lock taken.
FileHandle hold_lock(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!file || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) return FileHandle();
  return file;
}

std::vector<std::string> warnings(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& r : log.records())
    if (r.level == log::Level::Warn && r.target == "tessaphon::nightly_session")
      out.push_back(r.message);
  return out;
}

// Starts a session in `root` and puts its state into `holder`.
void start(NightlySessionHolder& holder, const std::string& root, bool expect_previous) {
  auto health = check_nightly_session(root, "0.21.0", std::nullopt);
  ASSERT_TRUE(health) << health.error();
  ASSERT_FALSE(health->health_unavailable);
  ASSERT_TRUE(health->state);
  EXPECT_EQ(health->state->previous_unfinished, expect_previous);
  EXPECT_EQ(health->state->written, fresh_state);
  holder.state = std::move(health->state);
}

TEST(NightlySession, StableRunTouchesNothing) {
  auto health = check_nightly_session(std::nullopt, "0.21.0", std::nullopt);
  ASSERT_TRUE(health);
  EXPECT_FALSE(health->state);
  EXPECT_FALSE(health->health_unavailable);
  NightlySessionHolder empty;
  finish_nightly_session(empty, false);  // nothing to finish
}

TEST(NightlySession, FreshProfileRecordsAndNormalEndRemovesTheState) {
  TempFolder root;
  LogCapture log;
  NightlySessionHolder holder;
  start(holder, root.path(), false);
  EXPECT_EQ(testing::read_file(root / "nightly-session.json"), fresh_state);
  EXPECT_EQ(testing::read_file(root / "nightly-session.lock"), "");

  finish_nightly_session(holder, false);
  EXPECT_FALSE(testing::exists_no_follow(root / "nightly-session.json"));
  EXPECT_TRUE(testing::exists_no_follow(root / "nightly-session.lock"));
  EXPECT_FALSE(holder.state);
  // The lock is free again for the next start.
  EXPECT_TRUE(hold_lock(root / "nightly-session.lock"));
  if (log.active()) {
    EXPECT_TRUE(warnings(log).empty());
  }
}

TEST(NightlySession, UnfinishedSessionIsKeptUntilTheUserWasTold) {
  TempFolder root;
  testing::write_file(root / "nightly-session.json", "left by a crash");

  // Without the notice (the window never opened) the record stays for the next start.
  NightlySessionHolder first;
  start(first, root.path(), true);
  EXPECT_EQ(testing::read_file(root / "nightly-session.json"), fresh_state);
  finish_nightly_session(first, false);
  EXPECT_EQ(testing::read_file(root / "nightly-session.json"), fresh_state);

  NightlySessionHolder second;
  start(second, root.path(), true);
  finish_nightly_session(second, true);
  EXPECT_FALSE(testing::exists_no_follow(root / "nightly-session.json"));

  NightlySessionHolder third;
  start(third, root.path(), false);
}

TEST(NightlySession, SecondInstanceRunsWithoutHealthRecord) {
  TempFolder root;
  testing::write_file(root / "nightly-session.json", "the first instance's");
  const FileHandle other = hold_lock(root / "nightly-session.lock");
  ASSERT_TRUE(other);

  auto health = check_nightly_session(root.path(), "0.21.0", std::nullopt);
  ASSERT_TRUE(health) << health.error();
  EXPECT_TRUE(health->health_unavailable);
  EXPECT_FALSE(health->state);
  EXPECT_EQ(testing::read_file(root / "nightly-session.json"), "the first instance's");
}

TEST(NightlySession, StateAndLockMustBeRegularFiles) {
  struct Case {
    const char* what;
    const char* name;
    bool as_link;  // else a folder
  };
  const Case cases[] = {
      {"state file as a link to a regular file", "nightly-session.json", true},
      {"state file as a folder", "nightly-session.json", false},
      {"lock file as a link to a regular file", "nightly-session.lock", true},
      {"lock file as a folder", "nightly-session.lock", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    testing::write_file(root / "target", "content");
    if (c.as_link)
      ASSERT_EQ(::symlink((root / "target").c_str(), (root / c.name).c_str()), 0);
    else
      ASSERT_EQ(::mkdir((root / c.name).c_str(), 0755), 0);

    auto health = check_nightly_session(root.path(), "0.21.0", std::nullopt);
    EXPECT_EQ(health ? std::string("(checked)") : health.error(), not_regular);
    EXPECT_EQ(testing::read_file(root / "target"), "content");
    // A failed check holds no lock.
    if (std::string_view(c.name) == "nightly-session.json") {
      EXPECT_TRUE(hold_lock(root / "nightly-session.lock"));
    }
  }
}

TEST(NightlySession, ChangedOrReplacedStateIsLeftIntactWithAWarning) {
  struct Case {
    const char* what;
    std::function<void(const std::string& state)> change;
    const char* warning;  // nullptr: no warning
    bool removed;
  };
  const std::string link_warning = "Nightly session state was left intact: " + not_regular;
  const Case cases[] = {
      {"one byte edited",
       [](const std::string& s) {
         std::string text = testing::read_file(s);
         text[2] = 'C';
         testing::write_file(s, text);
       },
       changed.c_str(), false},
      {"grown by one byte",
       [](const std::string& s) { testing::write_file(s, fresh_state + "\n"); }, changed.c_str(),
       false},
      {"cut short", [](const std::string& s) { testing::write_file(s, fresh_state.substr(1)); },
       changed.c_str(), false},
      {"replaced by a link to the same bytes",
       [](const std::string& s) {
         testing::write_file(s + ".copy", fresh_state);
         ::unlink(s.c_str());
         ASSERT_EQ(::symlink((s + ".copy").c_str(), s.c_str()), 0);
       },
       link_warning.c_str(), false},
      {"replaced by a folder",
       [](const std::string& s) {
         ::unlink(s.c_str());
         ASSERT_EQ(::mkdir(s.c_str(), 0755), 0);
       },
       link_warning.c_str(), false},
      {"removed by someone else", [](const std::string& s) { ::unlink(s.c_str()); }, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    LogCapture log;
    NightlySessionHolder holder;
    start(holder, root.path(), false);
    const std::string state = root / "nightly-session.json";
    c.change(state);
    finish_nightly_session(holder, true);
    EXPECT_EQ(!testing::exists_no_follow(state), c.removed);
    if (log.active()) {
      const auto got = warnings(log);
      if (c.warning == nullptr)
        EXPECT_TRUE(got.empty());
      else
        EXPECT_EQ(got, std::vector<std::string>{c.warning});
    }
    EXPECT_TRUE(hold_lock(root / "nightly-session.lock"));
  }
}

TEST(NightlySession, Provenance) {
  struct Case {
    std::string version;
    std::optional<std::string> commit;
    std::expected<std::string, std::string> state;
  };
  const std::string too_large = "Nightly session provenance is missing or too large";
  const Case cases[] = {
      {"", std::nullopt, std::unexpected(too_large)},
      {std::string(257, 'v'), std::nullopt, std::unexpected(too_large)},
      {"0.21.0", std::string(257, 'c'), std::unexpected(too_large)},
      {"0.21.0", "", fresh_state},
      {"0.21.0", "abc\"1",
       R"({"channel":"nightly-v1","commit":"abc\"1","schema_version":1,"version":"0.21.0"})"},
      {std::string(256, 'v'), std::string(256, 'c'),
       R"({"channel":"nightly-v1","commit":")" + std::string(256, 'c') +
           R"(","schema_version":1,"version":")" + std::string(256, 'v') + R"("})"},
  };
  for (const auto& c : cases) {
    TempFolder root;
    auto health = check_nightly_session(root.path(), c.version, c.commit);
    if (!c.state) {
      EXPECT_EQ(health ? std::string("(checked)") : health.error(), c.state.error());
      EXPECT_FALSE(testing::exists_no_follow(root / "nightly-session.lock"));
      continue;
    }
    ASSERT_TRUE(health && health->state) << c.version.size();
    EXPECT_EQ(health->state->written, *c.state);
    EXPECT_EQ(testing::read_file(root / "nightly-session.json"), *c.state);
  }
}

// A link or folder swapped in after an earlier look must be refused on the open handle.
TEST(NightlySession, OpenRegularFileNeverFollowsALinkOrOpensAFolder) {
  TempFolder root;
  testing::write_file(root / "file", "x");
  ASSERT_EQ(::symlink((root / "file").c_str(), (root / "link").c_str()), 0);
  ASSERT_EQ(::symlink((root / "made-by-open").c_str(), (root / "dangling").c_str()), 0);
  ASSERT_EQ(::mkdir((root / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);

  struct Case {
    const char* name;
    int flags;
    bool opens;
  };
  const Case cases[] = {
      {"file", O_RDONLY, true},
      {"file", O_RDWR | O_CREAT, true},
      {"link", O_RDONLY, false},
      {"link", O_RDWR | O_CREAT, false},
      {"dangling", O_RDWR | O_CREAT, false},
      {"folder", O_RDONLY, false},
      {"folder", O_RDWR | O_CREAT, false},
      {"pipe", O_RDONLY, false},  // would block without the non-blocking open
  };
  for (const auto& c : cases) {
    auto file = open_regular_file(root / c.name, c.flags, 0666);
    EXPECT_EQ(file.has_value(), c.opens) << c.name << " " << c.flags;
    if (!file) {
      EXPECT_EQ(file.error(), not_regular) << c.name;
    }
  }
  // Creating through the dangling link made nothing at its target.
  EXPECT_FALSE(testing::exists_no_follow(root / "made-by-open"));
}

TEST(NightlySession, WriteStateFileReplacesAtomically) {
  TempFolder root;
  const std::string target = root / "state.json";
  testing::write_file(target, "old");
  ASSERT_TRUE(write_state_file(target, "new bytes"));
  EXPECT_EQ(testing::read_file(target), "new bytes");

  EXPECT_EQ(write_state_file("/", "x"),
            std::unexpected(std::string("Nightly session state needs a file name")));
  EXPECT_EQ(write_state_file(root / "sub/..", "x"),
            std::unexpected(std::string("Nightly session state needs a file name")));
  EXPECT_EQ(write_state_file(root / "missing/state.json", "x"),
            std::unexpected(std::string("No such file or directory")));

  // A rename that fails removes the temporary file.
  ASSERT_EQ(::mkdir((root / "folder").c_str(), 0755), 0);
  testing::write_file(root / "folder/inside", "");
  EXPECT_FALSE(write_state_file(root / "folder", "x"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "state.json"}));
}

TEST(NightlySession, StateFilePresence) {
  TempFolder root;
  testing::write_file(root / "file", "");
  ASSERT_EQ(::symlink((root / "file").c_str(), (root / "link").c_str()), 0);
  EXPECT_EQ(state_file_present(root / "missing"), false);
  EXPECT_EQ(state_file_present(root / "file"), true);
  EXPECT_EQ(state_file_present(root / "link"), std::unexpected(not_regular));
  EXPECT_EQ(state_file_present(root / "file/below"),
            std::unexpected(std::string("Not a directory")));
}

}  // namespace
}  // namespace tessaphon::app
