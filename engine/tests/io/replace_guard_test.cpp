#include "tessaphon/engine/io/replace_guard.hpp"

#include <gtest/gtest.h>

#include "scratch_folder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_text;

TEST(ReplaceGuard, OnlyTheSixCommandsAskAndOwnFileIsNoReplacement) {
  ScratchFolder dir;
  write_text(dir / "Song.tssn", "doc");
  write_text(dir / "Other.tssn", "doc");
  fs::create_symlink(dir / "Song.tssn", dir / "Link.tssn");
  Engine engine = engine_new(tssn::new_session());
  EXPECT_TRUE(needs_replace(engine, "session.save_as", dir / "Song.tssn"));  // never saved yet
  engine.session_path = dir / "Song.tssn";
  const std::string doubled = dir.path().string() + "//Song.tssn";
  struct Case {
    std::string_view command;
    fs::path target;
    bool expected;
  };
  const Case cases[] = {
      {"session.save_as", dir / "Song.tssn", false},
      {"session.save", dir / "Link.tssn", false},
      {"session.save_copy", doubled, false},
      {"session.save_as", dir / "Other.tssn", true},
      {"session.save_as", dir / "Missing.tssn", false},
      {"session.save_template", dir / "Song.tssn", true},
      {"file.export_session_text", dir / "Other.tssn", true},
      {"file.export_selected_tracks_as_session", dir / "Other.tssn", true},
      {"track.save_preset", dir / "Other.tssn", true},
      {"track.save_preset", dir / "Missing.tssn", false},
      {"file.bounce_mix", dir / "Other.tssn", false},
  };
  for (const auto& c : cases) EXPECT_EQ(needs_replace(engine, c.command, c.target), c.expected) << c.command << " " << c.target;
}

TEST(ReplaceGuard, PathHelpers) {
  ScratchFolder dir;
  write_text(dir / "a", "x");
  EXPECT_TRUE(same_file_path("/no/such/file", "/no/such/file"));
  EXPECT_TRUE(same_file_path("/no/such/./file", "/no//such/file/"));
  EXPECT_FALSE(same_file_path(dir / "a", dir / "missing"));
  EXPECT_EQ(canonical_or_given("/no/such/file"), fs::path("/no/such/file"));
  EXPECT_EQ(canonical_or_given(dir / "." / "a"), fs::canonical(dir / "a"));
  sync_folder(dir / "missing");  // no effect, no failure
  EXPECT_EQ(path_display_text(fs::path("bad\xff.wav")), "bad\xEF\xBF\xBD.wav");
}

}  // namespace
}  // namespace tessaphon::engine
