#include "tessaphon/engine/io/guarded_files.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "scratch_folder.hpp"
#include "tessaphon/engine/core/file_access.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::string text_of(const CommandError& error) { return to_text(error); }

// A grant that lets the thread read and write only inside `root`.
SharedFileGrant only(const fs::path& root) {
  const fs::path canonical = fs::canonical(root);
  FileGrant grant;
  grant.read_roots.push_back({canonical, canonical.native()});
  grant.write_roots.push_back({canonical, canonical.native()});
  return std::make_shared<const FileGrant>(std::move(grant));
}

TEST(GuardedFiles, RegularFiles) {
  ScratchFolder scratch;
  testing::write_text(scratch / "allowed" / "take.wav", "RIFF");
  testing::write_text(scratch / "elsewhere" / "other.wav", "RIFF");
  fs::create_symlink(scratch / "allowed" / "take.wav", scratch / "allowed" / "link.wav");
  EXPECT_TRUE(file_is_regular(scratch / "allowed" / "link.wav"));
  EXPECT_FALSE(file_is_regular(scratch / "allowed"));
  EXPECT_FALSE(file_is_regular(scratch / "allowed" / "missing.wav"));
  const FileGrantScope scope(only(scratch / "allowed"));
  EXPECT_TRUE(file_is_regular(scratch / "allowed" / "take.wav"));
  EXPECT_FALSE(file_is_regular(scratch / "elsewhere" / "other.wav"));  // refused: no error, just no
}

TEST(GuardedFiles, FoldersWritesAndCanonicalPaths) {
  ScratchFolder scratch;
  ASSERT_TRUE(create_folder_guarded(scratch / "a" / "b"));
  EXPECT_TRUE(create_folder_guarded(scratch / "a" / "b"));
  testing::write_text(scratch / "file", "x");
  const auto below = create_folder_guarded(scratch / "file" / "sub");
  ASSERT_FALSE(below);
  EXPECT_EQ(text_of(below.error()), (scratch / "file" / "sub").native() + ": Not a directory");

  ASSERT_TRUE(write_file_guarded(scratch / "a" / "empty.tssn", ""));
  EXPECT_EQ(fs::file_size(scratch / "a" / "empty.tssn"), 0u);
  fs::create_symlink(scratch / "a" / "empty.tssn", scratch / "link");
  EXPECT_EQ(canonical_path_guarded(scratch / "link"), fs::canonical(scratch / "a" / "empty.tssn"));
  EXPECT_EQ(text_of(canonical_path_guarded(scratch / "gone").error()), (scratch / "gone").native() + ": No such file or directory");

  const FileGrantScope scope(only(scratch / "a"));
  const auto refused = write_file_guarded(scratch / "outside.tssn", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(text_of(refused.error()).rfind("automation path rejected: outside the write root", 0), 0u) << text_of(refused.error());
  EXPECT_FALSE(fs::exists(scratch / "outside.tssn"));
}

TEST(GuardedFiles, DocumentSizeLimit) {
  EXPECT_TRUE(check_document_size("Song.tssn", 268435456, DocumentUse::Saving));
  EXPECT_EQ(text_of(check_document_size("Song.tssn", 268435457, DocumentUse::Saving).error()),
            "Song.tssn is too large to save: over 256 MiB, more than Tessaphon opens");
  EXPECT_EQ(text_of(check_document_size(fs::path("/s/Song.tssn"), 268435457, DocumentUse::Opening).error()),
            "/s/Song.tssn is too large to open (over 256 MiB)");
}

TEST(GuardedFiles, SessionText) {
  ScratchFolder scratch;
  testing::write_text(scratch / "ok.tssn", R"({"name": "é"})");
  testing::write_text(scratch / "bad.tssn", "{\xff}");
  EXPECT_EQ(read_session_text(scratch / "ok.tssn"), std::string(R"({"name": "é"})"));
  EXPECT_EQ(text_of(read_session_text(scratch / "bad.tssn").error()), (scratch / "bad.tssn").native() + ": not a Tessaphon session");
  EXPECT_EQ(text_of(read_session_text(scratch.path()).error()), scratch.path().native() + ": not a regular file");
  EXPECT_EQ(text_of(read_session_text(scratch / "none.tssn").error()),
            (scratch / "none.tssn").native() + ": No such file or directory");
  // Past the limit the file is refused before anything is read.
  {
    std::ofstream big(scratch / "big.tssn", std::ios::binary);
    big.seekp(268435456);
    big.put('}');
  }
  EXPECT_EQ(text_of(read_session_text(scratch / "big.tssn").error()),
            (scratch / "big.tssn").native() + " is too large to open (over 256 MiB)");
  EXPECT_EQ(load_session_file(scratch / "ok.tssn", false), std::string(R"({"name": "é"})"));
}

}  // namespace
}  // namespace tessaphon::engine
