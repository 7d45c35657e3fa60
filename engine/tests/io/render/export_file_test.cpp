#include "tessaphon/engine/io/render/export_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scratch_folder.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::mode_of;
using testing::read_text;
using testing::ScratchFolder;
using testing::write_text;

// Nothing but the target (and whatever the test put there) is left in the folder.
std::size_t export_folder_entries(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(WriteExportFile, CreatesANewFileAndReplacesAnOldOneKeepingItsMode) {
  ScratchFolder folder;
  const fs::path target = folder / "score.xml";
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_export_file(target.string(), "first"));
  ::umask(mask);
  EXPECT_EQ(read_text(target), "first");
  EXPECT_EQ(mode_of(target), 0600u);

  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(write_export_file(target.string(), "second, longer"));
  EXPECT_EQ(read_text(target), "second, longer");
  EXPECT_EQ(mode_of(target), 0640u);
  EXPECT_EQ(export_folder_entries(folder.path()), 1u);
}

TEST(WriteExportFile, WritesThroughALinkToTheFileItNames) {
  ScratchFolder folder;
  write_text(folder / "real.mid", "old");
  fs::create_symlink(folder / "real.mid", folder / "link.mid");
  ASSERT_TRUE(write_export_file((folder / "link.mid").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(folder / "link.mid"));
  EXPECT_EQ(read_text(folder / "real.mid"), "new");
}

TEST(WriteExportFile, RefusalsLeaveTheFileUntouched) {
  ScratchFolder folder;
  const fs::path read_only = folder / "locked.txt";
  write_text(read_only, "keep");
  ::chmod(read_only.c_str(), 0444);
  const fs::path linked = folder / "linked.txt";
  write_text(linked, "shared");
  fs::create_hard_link(linked, folder / "other name.txt");
  const fs::path directory = folder / "folder.txt";
  fs::create_directory(directory);

  struct Case {
    fs::path path;
    std::string text;
  };
  const Case cases[] = {
      {read_only, read_only.string() + ": permission denied"},
      {linked, linked.string() + ": refusing to overwrite a hard-linked file; choose a new export path"},
      {directory, directory.string() + ": not a regular file"},
      {folder / "gone" / "x.txt", (folder / "gone" / "x.txt").string() + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    const auto written = write_export_file(c.path.string(), "replacement");
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(to_text(written.error()), c.text);
  }
  EXPECT_EQ(read_text(read_only), "keep");
  EXPECT_EQ(read_text(linked), "shared");
  EXPECT_EQ(read_text(folder / "other name.txt"), "shared");
  EXPECT_EQ(export_folder_entries(folder.path()), 4u);
}

TEST(WriteExportFile, AWriteThatFailsKeepsThePreviousFile) {
  ScratchFolder folder;
  const fs::path target = folder / "report.txt";
  write_text(target, "previous");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files of this process may not grow past 16 bytes.
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto written = write_export_file(target.string(), std::string(1000, 'x'));
    ::_exit(!written && to_text(written.error()).rfind(target.string() + ": ", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_text(target), "previous");
  EXPECT_EQ(export_folder_entries(folder.path()), 1u);
}

}  // namespace
}  // namespace tessaphon::engine
