#include "tessaphon/engine/io/session_backups.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "scratch_folder.hpp"
#include "tessaphon/engine/core/file_access.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::ScratchFolder;
using testing::write_text;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.insert(entry.path().filename());
  return names;
}

TEST(SessionBackups, FirstChangedSaveCopiesTheOldBytes) {
  ScratchFolder dir;
  const fs::path song = dir / "Song.tssn";
  write_text(song, std::string("old\0bytes\n", 10));
  backup_before_replacing(song, "new document");
  EXPECT_EQ(names_in(dir / "Backups"), std::set<std::string>{"Song backup 1.tssn"});
  EXPECT_EQ(read_text(dir / "Backups" / "Song backup 1.tssn"), std::string("old\0bytes\n", 10));
  EXPECT_EQ(read_text(song), std::string("old\0bytes\n", 10));  // the session file is only read
}

TEST(SessionBackups, UnchangedSaveOrMissingFileKeepsNoCopy) {
  ScratchFolder dir;
  backup_before_replacing(dir / "Song.tssn", "doc");  // nothing there yet
  write_text(dir / "Song.tssn", "same");
  backup_before_replacing(dir / "Song.tssn", "same");
  write_text(dir / "Plain", "old");
  backup_before_replacing(dir / "Plain", "new");  // no extension: no backup
  write_text(dir / ".tssn", "old");
  backup_before_replacing(dir / ".tssn", "new");  // the only dot leads the name
  EXPECT_FALSE(fs::exists(dir / "Backups"));
}

TEST(SessionBackups, NumbersGrowFromTheHighestAndOldOnesArePruned) {
  ScratchFolder dir;
  const fs::path song = dir / "Song.tssn";
  write_text(song, "current");
  for (const char* name : {"Song backup 3.tssn", "Song backup 12.tssn", "Song backup x.tssn",
                           "Other backup 50.tssn", "Song backup 007.tssn", "Song backup +2.tssn",
                           "Song backup 1.TSSN"}) {
    write_text(dir / "Backups" / name, name);
  }
  backup_session_file(song);
  EXPECT_EQ(names_in(dir / "Backups"),
            (std::set<std::string>{"Song backup 12.tssn", "Song backup 13.tssn", "Song backup x.tssn",
                                   "Other backup 50.tssn", "Song backup 007.tssn", "Song backup +2.tssn",
                                   "Song backup 1.TSSN"}));
  EXPECT_EQ(read_text(dir / "Backups" / "Song backup 13.tssn"), "current");
}

TEST(SessionBackups, ElevenSavesKeepTheTenNewest) {
  ScratchFolder dir;
  const fs::path song = dir / "Song.tssn";
  for (int i = 1; i <= 11; ++i) {
    write_text(song, "version " + std::to_string(i));
    backup_session_file(song);
  }
  std::set<std::string> expected;
  for (int n = 2; n <= 11; ++n) expected.insert("Song backup " + std::to_string(n) + ".tssn");
  EXPECT_EQ(names_in(dir / "Backups"), expected);
  EXPECT_EQ(read_text(dir / "Backups" / "Song backup 11.tssn"), "version 11");
}

TEST(SessionBackups, ExhaustedNumbersWriteNothing) {
  ScratchFolder dir;
  write_text(dir / "Song.tssn", "x");
  write_text(dir / "Backups" / "Song backup 4294967295.tssn", "top");
  write_text(dir / "Backups" / "Song backup 4294967290.tssn", "near");
  backup_session_file(dir / "Song.tssn");
  EXPECT_EQ(names_in(dir / "Backups").size(), 2u);
}

TEST(SessionBackups, PruningRemovesOnlyRegularFilesAndNeverFollowsALinkedFolder) {
  ScratchFolder dir;
  const fs::path song = dir / "Song.tssn";
  write_text(song, "current");
  // A linked Backups folder: the copy may land there, but nothing in it is deleted.
  write_text(dir / "elsewhere" / "Song backup 1.tssn", "precious");
  fs::create_directory_symlink(dir / "elsewhere", dir / "Backups");
  write_text(dir / "elsewhere" / "Song backup 20.tssn", "newer");
  backup_session_file(song);
  EXPECT_EQ(read_text(dir / "elsewhere" / "Song backup 1.tssn"), "precious");

  // A numbered name that is a folder or a link is not a copy and stays.
  ScratchFolder other;
  write_text(other / "Song.tssn", "current");
  fs::create_directories(other / "Backups" / "Song backup 1.tssn");
  write_text(other / "target", "keep");
  fs::create_symlink(other / "target", other / "Backups" / "Song backup 2.tssn");
  write_text(other / "Backups" / "Song backup 20.tssn", "newer");
  backup_session_file(other / "Song.tssn");
  EXPECT_TRUE(fs::is_directory(other / "Backups" / "Song backup 1.tssn"));
  EXPECT_TRUE(fs::is_symlink(other / "Backups" / "Song backup 2.tssn"));
  EXPECT_EQ(read_text(other / "Backups" / "Song backup 21.tssn"), "current");
}

TEST(SessionBackups, CopyToNewFileNeverReplaces) {
  ScratchFolder dir;
  write_text(dir / "a", "source");
  write_text(dir / "b", "existing");
  EXPECT_FALSE(copy_to_new_file(dir / "a", dir / "b"));
  EXPECT_EQ(read_text(dir / "b"), "existing");
  ASSERT_TRUE(copy_to_new_file(dir / "a", dir / "c"));
  EXPECT_EQ(read_text(dir / "c"), "source");
  EXPECT_FALSE(copy_to_new_file(dir / "missing", dir / "d"));
  EXPECT_FALSE(fs::exists(dir / "d"));
}

TEST(SessionBackups, AFolderSwappedForALinkDuringTheBackupStaysInsideTheGrant) {
  // One thread keeps exchanging the session's folder with a link to a folder outside the grant
  // that holds a session of the same name and a backup of it; the exchange is atomic, so the
  // folder never goes missing for the backup to create anew. Every copy must hold the granted
  // session's bytes and land beside it; the outside folder must stay as it was.
  ScratchFolder scratch;
  const fs::path root = fs::canonical(scratch.path());
  write_text(root / "granted/d/Song.tssn", "inside");
  write_text(root / "secret/Song.tssn", "secret");
  write_text(root / "secret/Backups/Song backup 1.tssn", "secret copy");
  auto grant = std::make_shared<FileGrant>();
  grant->write_roots.push_back({root / "granted", (root / "granted").string()});
  const fs::path d = root / "granted/d";
  const fs::path other = root / "granted/other";
  ASSERT_EQ(::symlink((root / "secret").c_str(), other.c_str()), 0);
  const auto exchange = [&] { return ::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE); };
  {
    const FileGrantScope scope(grant);
    // Joined when the block ends, also when an assertion leaves it early; always leaves an even
    // number of exchanges behind.
    std::jthread swapper([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (exchange() == 0) exchange();
      }
    });
    for (int i = 0; i < 1000; ++i) backup_session_file(d / "Song.tssn");
  }
  ASSERT_FALSE(fs::is_symlink(d));
  EXPECT_EQ(names_in(root / "secret/Backups"), std::set<std::string>{"Song backup 1.tssn"});
  EXPECT_EQ(read_text(root / "secret/Backups/Song backup 1.tssn"), "secret copy");
  const auto copies = names_in(root / "granted/d/Backups");
  EXPECT_FALSE(copies.empty());
  for (const auto& name : copies) EXPECT_EQ(read_text(root / "granted/d/Backups" / name), "inside") << name;
}

}  // namespace
}  // namespace tessaphon::engine
