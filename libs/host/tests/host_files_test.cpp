#include "tessaphon/host/host_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_folder.hpp"
#include "temporary_name.hpp"
#include "tessaphon/host/io_error.hpp"

using namespace tessaphon::host;

namespace {

HostRequest request_named(const std::string& text) {
  HostRequest r;
  r.text = text;
  return r;
}

// The error of a failed call; an empty error when it succeeded.
template <typename T>
HostError error_of(const std::expected<T, HostError>& result) {
  return result ? HostError{} : result.error();
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace

TEST(HostFiles, PendingRequestsAreTakenOnceByIdInOrder) {
  DefaultHostFiles files;
  EXPECT_EQ(files.take_pending(1), std::nullopt) << "empty list";
  EXPECT_EQ(files.register_request(request_named("a")), 1u);
  EXPECT_EQ(files.register_request_with_text(request_named("b"), "ignored"), 2u);
  EXPECT_EQ(files.register_request(request_named("c")), 3u);

  // The middle one goes; an entry never answered comes back as NoOutcome, not as nothing.
  EXPECT_EQ(files.take_pending(2), RequestOutcome{NoOutcome{}});
  EXPECT_EQ(files.take_pending(2), std::nullopt);
  files.forget_request(99);
  files.forget_request(1);
  EXPECT_EQ(files.take_pending(1), std::nullopt);
  EXPECT_EQ(files.take_pending(3), RequestOutcome{NoOutcome{}});
  // Ids are never reused.
  EXPECT_EQ(files.register_request(request_named("d")), 4u);
}

TEST(HostFiles, FixedAnswers) {
  DefaultHostFiles files;
  EXPECT_TRUE(files.idle_a().has_value());
  EXPECT_TRUE(files.idle_b().has_value());
  EXPECT_FALSE(files.zero_a());
  EXPECT_FALSE(files.zero_b());
  for (const RequestOutcome& offered :
       {RequestOutcome{NoOutcome{}}, RequestOutcome{SingleText{"x"}},
        RequestOutcome{TextPairs{{{"a", "b"}}}}})
    EXPECT_EQ(files.offer_outcome(offered), (HostError{HostErrorKind::Unsupported, {}}));
}

TEST(HostFiles, TemporaryNamesAddTmpToTheExtension) {
  struct Case { const char* name; const char* temporary; };
  const Case cases[] = {
      {"notes.json", "notes.json.tmp"},
      {"archive.tar.gz", "archive.tar.gz.tmp"},
      {"notes", "notes..tmp"},
      {".profile", ".profile..tmp"},
      {"notes.", "notes..tmp"},
      {"a.\xFF", "a..tmp"},  // an extension that is not UTF-8 counts as none
  };
  for (const auto& c : cases) EXPECT_EQ(host_temporary_name(c.name), c.temporary) << c.name;
}

TEST(HostFiles, WriteFileReplacesAndKeepsTheMode) {
  TempFolder dir;
  DefaultHostFiles files;
  const std::string target = dir / "notes.json";
  const mode_t old_mask = ::umask(022);
  auto written = files.write_file(target, "first");
  ::umask(old_mask);
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(*written);
  EXPECT_EQ(mode_of(target), 0644u);

  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  struct stat before {};
  ::stat(target.c_str(), &before);
  ASSERT_TRUE(files.write_file(target, "second").has_value());
  struct stat after {};
  ::stat(target.c_str(), &after);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(mode_of(target), 0640u);
  EXPECT_EQ(files.read_file(target), "second");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"notes.json"});
}

TEST(HostFiles, WriteFileNeverWritesThroughAPlantedTemporary) {
  TempFolder dir;
  write_whole(dir / "victim", "untouched");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "notes.json.tmp").c_str()), 0);
  write_whole(dir / "plain..tmp", "left over from a crash");
  DefaultHostFiles files;
  ASSERT_TRUE(files.write_file(dir / "notes.json", "new").has_value());
  ASSERT_TRUE(files.write_file(dir / "plain", "new").has_value());
  EXPECT_EQ(read_whole(dir / "victim"), "untouched");
  EXPECT_EQ(read_whole(dir / "notes.json"), "new");
  EXPECT_EQ(read_whole(dir / "plain"), "new");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.json", "plain", "victim"}));
}

TEST(HostFiles, WriteFailuresLeaveTheTargetAndNoTemporary) {
  TempFolder dir;
  DefaultHostFiles files;
  const std::string target = dir / "notes.json";
  write_whole(target, "old contents");

  // A file-size limit makes the write itself fail part way.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto too_big = files.write_file(target, "much longer than four bytes");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(error_of(too_big), (HostError{HostErrorKind::Other, os_error_text(EFBIG)}));
  EXPECT_EQ(read_whole(target), "old contents");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"notes.json"});

  // A folder in the target's place makes the rename fail.
  std::filesystem::create_directories(dir / "taken/inside");
  const auto renamed = files.write_file(dir / "taken", "x");
  EXPECT_EQ(error_of(renamed), (HostError{HostErrorKind::Other, os_error_text(EISDIR)}));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.json", "taken"}));
}

TEST(HostFiles, ReportsMissingFilesByTheCallersPath) {
  TempFolder dir;
  DefaultHostFiles files;
  const std::string missing = dir / "no/such/notes.json";
  EXPECT_EQ(error_of(files.write_file(missing, "x")),
            (HostError{HostErrorKind::NotFound, missing}));
  EXPECT_EQ(error_of(files.read_file(missing)),
            (HostError{HostErrorKind::NotFound, missing}));
  EXPECT_EQ(error_of(files.read_file(dir.path())),
            (HostError{HostErrorKind::Other, os_error_text(EISDIR)}));
  EXPECT_EQ(error_of(files.write_file(dir.path() + "/..", "x")),
            (HostError{HostErrorKind::Other, os_error_text(EISDIR)}));
}

TEST(HostFiles, PathExistsFollowsLinks) {
  TempFolder dir;
  DefaultHostFiles files;
  write_whole(dir / "real", "");
  ASSERT_EQ(::symlink("real", (dir / "good").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (dir / "dangling").c_str()), 0);
  EXPECT_TRUE(files.path_exists(dir / "real"));
  EXPECT_TRUE(files.path_exists(dir / "good"));
  EXPECT_TRUE(files.path_exists(dir.path()));
  EXPECT_FALSE(files.path_exists(dir / "dangling"));
  EXPECT_FALSE(files.path_exists(dir / "nothing"));
  EXPECT_FALSE(files.path_exists(std::string("a\0b", 3)));
}

TEST(Unprivileged, WriteFileReportsAFolderItCannotWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "needs an identity that file modes apply to";
  TempFolder dir;
  const std::string closed = dir / "closed";
  std::filesystem::create_directory(closed);
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  DefaultHostFiles files;
  EXPECT_EQ(error_of(files.write_file(closed + "/notes.json", "x")),
            (HostError{HostErrorKind::PermissionDenied, closed + "/notes.json"}));
  EXPECT_TRUE(std::filesystem::is_empty(closed));
}
