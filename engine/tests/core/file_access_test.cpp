#include "tessaphon/engine/core/file_access.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-grant-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = fs::canonical(pattern);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const char* name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

SharedFileGrant grant(std::vector<fs::path> read, std::vector<fs::path> write = {}) {
  FileGrant g;
  for (const auto& p : read) g.read_roots.push_back({p, p.string()});
  for (const auto& p : write) g.write_roots.push_back({p, p.string()});
  return std::make_shared<const FileGrant>(std::move(g));
}

std::string refusal(const std::expected<void, std::string>& result) { return result ? "(passed)" : result.error(); }

class FileGrants : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(root / "media/a.wav", "inside");
    write_file(root / "mediafiles/a.wav", "beside");
    write_file(root / "secret/key", "secret");
    fs::create_symlink(root / "media/a.wav", root / "into.wav");      // a link into the root
    fs::create_symlink(root / "secret/key", root / "media/out.wav");  // a link out of it
    fs::create_symlink(root / "nowhere", root / "media/dangling");
  }
  Folder root;
};

TEST_F(FileGrants, WithoutAGrantEveryPathPasses) {
  EXPECT_EQ(current_file_grant(), nullptr);
  EXPECT_TRUE(check_file_read("/etc/hosts"));
  EXPECT_TRUE(check_file_write(root / "anything/new.txt"));
  EXPECT_TRUE(check_file_read(""));
}

TEST_F(FileGrants, ChecksTheResolvedPathAgainstEachRoot) {
  const std::string media = (root / "media").string();
  const FileGrantScope scope(grant({root / "media"}, {root / "out"}));
  struct Case {
    fs::path path;
    std::string read;  // "" when the read passes
  };
  const Case cases[] = {
      {root / "media/a.wav", ""},
      {root / "media", ""},
      {root / "media/new/deeper.wav", ""},  // missing names are appended to the resolved part
      {root / "mediafiles/../media/./a.wav", ""},
      {root / "into.wav", ""},
      {root / "mediafiles/a.wav",
       "automation path rejected: outside the read root " + media + ": " + (root / "mediafiles/a.wav").string()},
      {root / "media/out.wav",
       "automation path rejected: outside the read root " + media + ": " + (root / "media/out.wav").string()},
      {root / "media/dangling",
       "automation path rejected: a link that leads nowhere: " + (root / "media/dangling").string()},
      {root / "media/missing/../a.wav",
       "automation path rejected: parent traversal below a folder that doesn't exist: " +
           (root / "media/missing/../a.wav").string()},
      {root / "media/a.wav/x",
       "automation path rejected: cannot resolve " + (root / "media/a.wav/x").string() + ": Not a directory"},
      {"", "automation path rejected: path is empty"},
  };
  for (const auto& c : cases) {
    const std::string expected = c.read.empty() ? "(passed)" : c.read;
    EXPECT_EQ(refusal(check_file_read(c.path)), expected) << c.path;
    EXPECT_EQ(refusal(check_file_read(std::string_view(c.path.native()))), expected) << c.path;
  }
  // A relative path is resolved against the current folder.
  const fs::path relative = fs::relative(root / "media/a.wav", fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  EXPECT_TRUE(check_file_read(relative)) << relative;
}

TEST_F(FileGrants, RefusalsNameTheKindAndEveryRoot) {
  {
    const FileGrantScope scope(grant({}, {root / "media"}));
    EXPECT_EQ(refusal(check_file_read("rel/x.wav")),
              "automation filesystem access is not granted: read authority is absent: rel/x.wav");
    EXPECT_TRUE(check_file_write(root / "media/new.wav"));
  }
  {
    const FileGrantScope scope(grant({root / "media"}));
    EXPECT_EQ(refusal(check_file_write(root / "media/x.wav")),
              "automation filesystem access is not granted: write authority is absent: " +
                  (root / "media/x.wav").string());
  }
  const FileGrantScope scope(grant({}, {root / "media", root / "secret"}));
  EXPECT_EQ(refusal(check_file_write(root / "mediafiles/b.wav")),
            "automation path rejected: outside the write roots " + (root / "media").string() + ", " +
                (root / "secret").string() + ": " + (root / "mediafiles/b.wav").string());
}

TEST_F(FileGrants, ScopesNestAndWorkersInheritTheStartingThreadsGrant) {
  const auto restricted = grant({root / "media"});
  {
    const FileGrantScope outer(restricted);
    {
      const FileGrantScope inner(nullptr);  // scoped without a grant: unrestricted
      EXPECT_TRUE(check_file_read(root / "secret/key"));
    }
    EXPECT_FALSE(check_file_read(root / "secret/key"));

    bool worker_refused = false;
    std::thread worker([&, handed = current_file_grant()] {
      with_file_grant(handed, [&] { worker_refused = !check_file_read(root / "secret/key"); });
    });
    worker.join();
    EXPECT_TRUE(worker_refused);

    // The previous scope comes back when the work throws.
    EXPECT_THROW(with_file_grant(grant({root / "secret"}), [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(current_file_grant(), restricted);
  }
  EXPECT_EQ(current_file_grant(), nullptr);
}

TEST_F(FileGrants, ProcessWideGrantAppliesToUnscopedThreadsOnly) {
  // Set in a child process: the process-wide grant cannot be unset.
  EXPECT_EXIT(
      {
        bool ok = set_process_file_grant(grant({root / "media"}));
        ok = ok && !set_process_file_grant(nullptr);  // set once only
        ok = ok && !check_file_read(root / "secret/key");
        ok = ok && with_file_grant(grant({root / "secret"}),
                                   [&] { return check_file_read(root / "secret/key").has_value(); });
        {
          const FileGrantScope unrestricted(nullptr);
          ok = ok && check_file_read(root / "secret/key").has_value();
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FileGrants, OpensTheCheckedPathWithoutFollowingLinks) {
  const FileGrantScope scope(grant({root / "media"}, {root / "media"}));
  auto opened = open_checked_file((root / "into.wav").string(), FileAccess::Read, O_RDONLY);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(read_all(opened->fd()), "inside");

  auto refused = open_checked_file((root / "media/out.wav").string(), FileAccess::Read, O_RDONLY);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "automation path rejected: outside the read root " + (root / "media").string() +
                                 ": " + (root / "media/out.wav").string());

  auto created = open_checked_file((root / "media/new.txt").string(), FileAccess::Write,
                                   O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_TRUE(created) << created.error();
  EXPECT_TRUE(fs::is_regular_file(root / "media/new.txt"));
  auto again = open_checked_file((root / "media/new.txt").string(), FileAccess::Write, O_WRONLY | O_CREAT | O_EXCL);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), (root / "media/new.txt").string() + ": File exists");
}

TEST_F(FileGrants, AFolderSwappedForALinkAfterTheCheckCannotLeadOutside) {
  // One thread keeps swapping the granted folder "media/d" with a link to the secret folder; every
  // open that succeeds must have read the granted file.
  write_file(root / "media/d/key", "inside");
  const FileGrantScope scope(grant({root / "media"}));
  int opened = 0;
  {
    // Joined when the block ends, also when an assertion leaves it early.
    std::jthread swapper([&](std::stop_token stop) {
      const auto d = root / "media/d";
      const auto kept = root / "media/kept";
      while (!stop.stop_requested()) {
        ::rename(d.c_str(), kept.c_str());
        ::symlink((root / "secret").c_str(), d.c_str());
        ::unlink(d.c_str());
        ::rename(kept.c_str(), d.c_str());
      }
    });
    // On a loaded machine the swapper can win every race for a while: keep trying (bounded) until
    // at least one open went through, so the check is never vacuous.
    for (int i = 0; i < 3000 || (opened == 0 && i < 300000); ++i) {
      auto file = open_checked_file((root / "media/d/key").string(), FileAccess::Read, O_RDONLY);
      if (!file) continue;
      ++opened;
      ASSERT_EQ(read_all(file->fd()), "inside");
    }
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace tessaphon::engine
