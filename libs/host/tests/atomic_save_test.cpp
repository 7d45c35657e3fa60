#include "tessaphon/host/atomic_save.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "temp_folder.hpp"

using namespace tessaphon::host;

namespace {

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The system's operations, with scripted failures and a log of the calls that matter.
class ScriptedOps : public FileOps {
 public:
  std::map<std::string, std::deque<IoError>> failures;
  std::vector<std::string> calls;
  std::vector<std::string> temporaries;

  void fail_next(const std::string& op, int os_error, int times = 1) {
    for (int i = 0; i < times; ++i) failures[op].push_back(io_error_from_os(os_error));
  }

  std::expected<FileHandle, IoError> create_new(std::string_view path, bool dp) override {
    return real_.create_new(path, dp);
  }
  std::expected<FileHandle, IoError> create_temporary(
      std::string_view path, bool dp, const std::optional<FileMetadata>& replaced) override {
    temporaries.emplace_back(path);
    if (auto e = take("create_temporary")) return std::unexpected(*e);
    return real_.create_temporary(path, dp, replaced);
  }
  std::expected<void, IoError> sync_file(FileHandle& f) override {
    if (auto e = take("sync_file")) return std::unexpected(*e);
    return real_.sync_file(f);
  }
  std::expected<void, IoError> rename(std::string_view a, std::string_view b) override {
    calls.push_back("rename");
    if (auto e = take("rename")) return std::unexpected(*e);
    return real_.rename(a, b);
  }
  std::expected<void, IoError> hard_link(std::string_view a, std::string_view b) override {
    return real_.hard_link(a, b);
  }
  std::expected<void, IoError> remove_file(std::string_view p) override {
    calls.push_back("remove_file");
    return real_.remove_file(p);
  }
  std::expected<void, IoError> sync_folder(std::string_view p) override {
    calls.push_back("sync_folder");
    return real_.sync_folder(p);
  }
  std::expected<void, IoError> set_permissions(FileHandle& f, std::uint32_t mode) override {
    calls.push_back(fmt::format("set_permissions {:o}", mode & 07777));
    if (auto e = take("set_permissions")) return std::unexpected(*e);
    return real_.set_permissions(f, mode);
  }
  std::expected<void, IoError> set_group(FileHandle& f, std::uint32_t gid) override {
    calls.push_back(fmt::format("set_group {}", gid));
    if (auto e = take("set_group")) return std::unexpected(*e);
    return real_.set_group(f, gid);
  }

 private:
  std::optional<IoError> take(const std::string& op) {
    auto& queue = failures[op];
    if (queue.empty()) return std::nullopt;
    IoError e = queue.front();
    queue.pop_front();
    return e;
  }
  SystemFileOps real_;
};

std::string os_text(int e) { return os_error_text(e); }

constexpr const char* kUnchanged = "; the original file was not changed";

}  // namespace

TEST(AtomicSave, CreatesANewFileWithTheRequestedPermissions) {
  const mode_t old_mask = ::umask(027);
  for (bool default_permissions : {false, true}) {
    TempFolder dir;
    SystemFileOps ops;
    const std::string target = dir / "new.json";
    ASSERT_TRUE(save_atomically(default_permissions, ops, 0, 0, target, "{}\n").has_value());
    EXPECT_EQ(read_whole(target), "{}\n");
    EXPECT_EQ(stat_of(target).st_mode & 07777, default_permissions ? 0640u : 0600u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"new.json"});
  }
  ::umask(old_mask);
}

TEST(AtomicSave, ReplacesAnExistingFileKeepingModeAndGroup) {
  TempFolder dir;
  const std::string target = dir / "placement.toml";
  write_whole(target, "old contents that are longer");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool can_set_group = ::chown(target.c_str(), -1, 65534) == 0;
  const struct stat before = stat_of(target);

  SystemFileOps ops;
  ASSERT_TRUE(save_atomically(false, ops, 0, 0, target, "new").has_value());
  const struct stat after = stat_of(target);
  EXPECT_EQ(read_whole(target), "new");
  EXPECT_NE(after.st_ino, before.st_ino) << "the file is replaced, never written in place";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  if (can_set_group) {
    EXPECT_EQ(after.st_gid, 65534u);
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"placement.toml"});

  ASSERT_TRUE(save_atomically(false, ops, 0, 0, target, "").has_value());
  EXPECT_EQ(read_whole(target), "");
}

TEST(AtomicSave, PermissionsAreCopiedOnlyWhenTheyDiffer) {
  struct Case {
    mode_t target_mode;
    bool group_change_fails;
    std::vector<std::string> calls;
    mode_t result_mode;
  };
  const Case cases[] = {
      // A fresh temporary is already 0600: nothing to change.
      {0600, false, {"rename", "sync_folder"}, 0600},
      // No group rights: the group is left alone.
      {0604, false, {"set_permissions 604", "rename", "sync_folder"}, 0604},
      // Group rights for a group the process cannot give: they are dropped, the save goes on.
      {0660, true, {"set_group 65534", "set_permissions 600", "rename", "sync_folder"}, 0600},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string target = dir / "f";
    write_whole(target, "x");
    ASSERT_EQ(::chmod(target.c_str(), c.target_mode), 0);
    if (::chown(target.c_str(), -1, 65534) != 0 || ::getegid() == 65534)
      GTEST_SKIP() << "needs to give the file a group other than the process's own";
    ScriptedOps ops;
    if (c.group_change_fails) ops.fail_next("set_group", EPERM);
    ASSERT_TRUE(save_atomically(false, ops, 0, 0, target, "y").has_value());
    EXPECT_EQ(ops.calls, c.calls) << std::oct << c.target_mode;
    EXPECT_EQ(stat_of(target).st_mode & 07777, c.result_mode);
  }
}

TEST(AtomicSave, FollowsSymbolicLinksAndKeepsThem) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "real");
  write_whole(dir / "real/data", "old");
  // A relative link target is taken from the link's own folder.
  ASSERT_EQ(::symlink("real/data", (dir / "hop1").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "hop1").c_str(), (dir / "hop2").c_str()), 0);
  SystemFileOps ops;
  ASSERT_TRUE(save_atomically(false, ops, 0, 0, dir / "hop2", "new").has_value());
  EXPECT_EQ(read_whole(dir / "real/data"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "hop1"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "hop2"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"hop1", "hop2", "real"}));
}

TEST(AtomicSave, GivesUpOnTheFortiethLinkInAChain) {
  TempFolder dir;
  write_whole(dir / "end", "old");
  // link0 -> link1 -> ... -> link39 -> end: 40 links in the chain.
  for (int i = 0; i < 40; ++i) {
    const std::string to = i == 39 ? "end" : fmt::format("link{}", i + 1);
    ASSERT_EQ(::symlink(to.c_str(), (dir / fmt::format("link{}", i)).c_str()), 0);
  }
  SystemFileOps ops;
  const std::string forty = dir / "link0";
  const auto refused = save_atomically(false, ops, 0, 0, forty, "new");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "cannot save " + forty + ": too many levels of symbolic links");
  EXPECT_EQ(refused.error().kind, IoErrorKind::InvalidInput);
  ASSERT_TRUE(save_atomically(false, ops, 0, 0, dir / "link1", "new").has_value());
  EXPECT_EQ(read_whole(dir / "end"), "new");
}

TEST(AtomicSave, RefusesPathsThatNameNoFileOrNoFolder) {
  TempFolder dir;
  const std::string missing_folder = dir / "nope";
  const std::string in_missing = missing_folder + "/a.toml";
  struct Case { std::string path; std::string message; IoErrorKind kind; };
  const Case cases[] = {
      {"/", "/: not a file path", IoErrorKind::InvalidInput},
      {".", ".: not a file path", IoErrorKind::InvalidInput},
      {"a/..", "a/..: not a file path", IoErrorKind::InvalidInput},
      {"", ": not a file path", IoErrorKind::InvalidInput},
      {in_missing,
       "cannot save " + in_missing + ": the folder " + missing_folder + " does not exist (" +
           os_text(ENOENT) + ")",
       IoErrorKind::NotFound},
      {std::string("a\0b", 3),
       std::string("cannot save a\0b", 15) + ": file name contained an unexpected NUL byte",
       IoErrorKind::InvalidInput},
  };
  for (const auto& c : cases) {
    SystemFileOps ops;
    const auto result = save_atomically(false, ops, 0, 0, c.path, "x");
    ASSERT_FALSE(result.has_value()) << c.path;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().kind, c.kind) << c.path;
  }
  EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicSave, EveryFailureAfterCreationRemovesTheTemporary) {
  struct Case {
    const char* op;
    int os_error;
    std::string message;  // {} is the target path
  };
  const Case cases[] = {
      {"sync_file", ENOSPC, "cannot save {}: the disk is full (" + os_text(ENOSPC) + ")"},
      {"sync_file", EIO, "cannot save {}: " + os_text(EIO)},
      {"set_permissions", EPERM,
       "cannot save {}: the new file cannot be given the original's permissions (" +
           os_text(EPERM) + ")"},
      {"rename", EXDEV,
       "cannot save {}: the temporary file is on a different volume than the destination (" +
           os_text(EXDEV) + ")"},
      {"rename", EACCES, "cannot save {}: the file is locked or read-only (" + os_text(EACCES) +
                             ")"},
      {"rename", EBUSY, "cannot save {}: " + os_text(EBUSY)},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string target = dir / "f";
    write_whole(target, "keep");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ScriptedOps ops;
    ops.fail_next(c.op, c.os_error);
    const auto result = save_atomically(false, ops, 0, 0, target, "lost");
    ASSERT_FALSE(result.has_value()) << c.op;
    EXPECT_EQ(result.error().message, fmt::format(fmt::runtime(c.message), target) + kUnchanged);
    EXPECT_EQ(result.error().kind, io_error_kind(c.os_error));
    EXPECT_EQ(read_whole(target), "keep");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"}) << c.op;
  }
}

TEST(AtomicSave, CreationFailuresLeaveNothingBehind) {
  struct Case {
    int os_error;
    std::string message;  // {0} target, {1} folder
  };
  const Case cases[] = {
      {EACCES, "cannot save {0}: the folder {1} is not writable (" + os_text(EACCES) + ")"},
      {EROFS, "cannot save {0}: the folder {1} is not writable (" + os_text(EROFS) + ")"},
      {EDQUOT, "cannot save {0}: " + os_text(EDQUOT)},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    ScriptedOps ops;
    ops.fail_next("create_temporary", c.os_error);
    const std::string target = dir / "f";
    const auto result = save_atomically(false, ops, 0, 0, target, "x");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, fmt::format(fmt::runtime(c.message), target, dir.path()));
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_TRUE(ops.calls.empty()) << "nothing to remove or rename";
  }
}

TEST(AtomicSave, TriesEightTemporaryNamesThenGivesUp) {
  TempFolder dir;
  ScriptedOps ops;
  ops.fail_next("create_temporary", EEXIST, 8);
  const auto result = save_atomically(false, ops, 0, 0, dir / "f", "x");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, dir.path() + ": could not create a temporary file");
  EXPECT_EQ(result.error().kind, IoErrorKind::AlreadyExists);
  ASSERT_EQ(ops.temporaries.size(), 8u);
  const std::string prefix = fmt::format("{}/.f.{}-", dir.path(), ::getpid());
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(ops.temporaries[i].starts_with(prefix)) << ops.temporaries[i];
    EXPECT_TRUE(ops.temporaries[i].ends_with(".vantor_tmp")) << ops.temporaries[i];
    if (i > 0) {
      EXPECT_NE(ops.temporaries[i], ops.temporaries[i - 1]);
    }
  }
  // A ninth name would have been free: seven collisions still succeed.
  ScriptedOps patient;
  patient.fail_next("create_temporary", EEXIST, 7);
  EXPECT_TRUE(save_atomically(false, patient, 0, 0, dir / "f", "x").has_value());
}

TEST(AtomicSave, TemporaryNamesCutLongFileNamesAtACharacterBoundary) {
  TempFolder dir;
  // 127 ASCII bytes, then a two-byte character across the 128-byte limit.
  const std::string name = std::string(127, 'n') + "\xC3\xA9" + "tail";
  ScriptedOps ops;
  ASSERT_TRUE(save_atomically(false, ops, 0, 0, dir / name, "x").has_value());
  ASSERT_EQ(ops.temporaries.size(), 1u);
  EXPECT_TRUE(ops.temporaries[0].starts_with(
      fmt::format("{}/.{}.{}-", dir.path(), std::string(127, 'n'), ::getpid())))
      << ops.temporaries[0];
}

TEST(AtomicSave, RetriesARefusedRenameWithGrowingPauses) {
  struct Case {
    std::uint64_t delay;
    std::uint32_t retries;
    int refusals;
    bool saved;
    std::vector<std::uint64_t> pauses;
  };
  const Case cases[] = {
      {50, 4, 4, true, {50, 100, 200, 200}},
      {50, 4, 5, false, {50, 100, 200, 200}},
      {1000, 2, 2, true, {200, 200}},
      {0, 3, 3, true, {}},
      {50, 0, 1, false, {}},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    write_whole(dir / "f", "old");
    ScriptedOps ops;
    ops.fail_next("rename", EACCES, c.refusals);
    std::vector<std::uint64_t> pauses;
    const auto result = save_atomically(false, ops, c.delay, c.retries, dir / "f", "new",
                                        [&](std::uint64_t ms) { pauses.push_back(ms); });
    EXPECT_EQ(result.has_value(), c.saved) << c.delay << "/" << c.retries;
    EXPECT_EQ(pauses, c.pauses) << c.delay << "/" << c.retries;
    EXPECT_EQ(read_whole(dir / "f"), c.saved ? "new" : "old");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
  }
}

// Runs where file modes are enforced: directly without root's rights, or started again under a
// dropped identity (see unprivileged_test.cpp).
TEST(Unprivileged, AtomicSaveRefusesReadOnlyTargetsAndFolders) {
  if (::geteuid() == 0) GTEST_SKIP() << "needs an identity that file modes apply to";
  TempFolder dir;
  SystemFileOps ops;

  const std::string read_only = dir / "locked";
  write_whole(read_only, "keep");
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  auto result = save_atomically(false, ops, 0, 0, read_only, "lost");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "cannot save " + read_only + ": the file is read-only (" +
                                        os_text(EACCES) + ")" + kUnchanged);
  EXPECT_EQ(read_whole(read_only), "keep");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"locked"});

  const std::string closed = dir / "closed";
  std::filesystem::create_directory(closed);
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  result = save_atomically(false, ops, 0, 0, closed + "/new", "x");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "cannot save " + closed + "/new: the folder " + closed +
                                        " is not writable (" + os_text(EACCES) + ")");
  EXPECT_TRUE(std::filesystem::is_empty(closed));
}
