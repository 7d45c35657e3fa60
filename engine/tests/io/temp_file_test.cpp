#include "tessaphon/engine/io/temp_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

class TempFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-engine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }
  static std::string contents(const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::string& p, const std::string& text) { std::ofstream(p) << text; }

  fs::path folder_;
};

TEST_F(TempFileTest, CreatesAFreshFileWithDefaultPermissions) {
  const mode_t old_mask = ::umask(022);
  auto file = create_temp_file(path("mix.wav.part"));
  ::umask(old_mask);
  ASSERT_TRUE(file);
  ASSERT_EQ(::write(file->fd(), "abc", 3), 3);
  struct stat st {};
  ASSERT_EQ(::fstat(file->fd(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(contents(path("mix.wav.part")), "abc");
}

TEST_F(TempFileTest, ReplacesALeftoverFileAndNeverWritesThroughALink) {
  put(path("mix.wav.part"), "old render");
  ASSERT_TRUE(create_temp_file(path("mix.wav.part")));
  EXPECT_EQ(contents(path("mix.wav.part")), "");

  put(path("precious"), "keep me");
  fs::create_symlink(path("precious"), path("link.part"));
  auto file = create_temp_file(path("link.part"));
  ASSERT_TRUE(file);
  ASSERT_EQ(::write(file->fd(), "new", 3), 3);
  EXPECT_FALSE(fs::is_symlink(path("link.part")));
  EXPECT_EQ(contents(path("link.part")), "new");
  EXPECT_EQ(contents(path("precious")), "keep me");
}

TEST_F(TempFileTest, Failures) {
  const auto missing = create_temp_file(path("no-such-folder/mix.part"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, host::IoErrorKind::NotFound);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");

  fs::create_directory(path("folder.part"));
  const auto folder = create_temp_file(path("folder.part"));
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().os_error, EISDIR);
  EXPECT_TRUE(fs::is_directory(path("folder.part")));
}

TEST_F(TempFileTest, AtomicWriteReplacesTheTargetOnlyWhenEverythingSucceeded) {
  put(path("song.tssn"), "old");
  put(path("song.tssn.tmp"), "left over");
  ASSERT_TRUE(write_file_atomically(path("song.tssn.tmp"), path("song.tssn"), "new"));
  EXPECT_EQ(contents(path("song.tssn")), "new");
  EXPECT_FALSE(fs::exists(path("song.tssn.tmp")));

  // The rename cannot put a file over a folder: the temporary goes, the folder stays.
  fs::create_directory(path("taken"));
  const auto onto_folder = write_file_atomically(path("taken.tmp"), path("taken"), "bytes");
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error().text, path("taken") + ": Is a directory (os error 21)");
  EXPECT_FALSE(fs::exists(path("taken.tmp")));
  EXPECT_TRUE(fs::is_directory(path("taken")));
}

TEST_F(TempFileTest, AFailedWriteLeavesThePreviousFileWhole) {
  put(path("mix.wav"), "previous take");
  put(path("mix.wav.part"), "half written");
  const auto failed = commit_temp_file(path("mix.wav.part"), path("mix.wav"),
                                       std::unexpected(host::io_error_from_os(ENOSPC)));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, path("mix.wav") + ": No space left on device (os error 28)");
  EXPECT_EQ(contents(path("mix.wav")), "previous take");
  EXPECT_FALSE(fs::exists(path("mix.wav.part")));

  const auto no_folder = write_file_atomically(path("gone/a.tmp"), path("gone/a"), "x");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().text, path("gone/a") + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessaphon::engine
