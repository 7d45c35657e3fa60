#include "tessaphon/engine/io/video_relink.hpp"

#include <gtest/gtest.h>

#include "scratch_folder.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_text;

tssn::VideoSource video(std::string path) {
  tssn::VideoSource v;
  v.path = std::move(path);
  return v;
}

TEST(VideoRelink, StoredPathThenSessionFolderThenVideoFiles) {
  ScratchFolder dir;
  write_text(dir / "Video Files" / "clip.mov", "m");
  write_text(dir / "Video Files" / "both.mov", "m");
  write_text(dir / "both.mov", "m");
  tssn::Session session = tssn::new_session();
  session.videos = {video("Video Files/clip.mov"), video("/other/computer/clip.mov"),
                    video("/elsewhere/both.mov"), video("gone.mov"), video("/gone/..")};
  const auto result = relink_video_sources(session, dir / "Song.tssn");
  EXPECT_EQ(session.videos[0].path, (dir / "Video Files" / "clip.mov").string());
  EXPECT_EQ(session.videos[1].path, (dir / "Video Files" / "clip.mov").string());
  EXPECT_EQ(session.videos[2].path, (dir / "both.mov").string());
  EXPECT_EQ(session.videos[3].path, "gone.mov");  // offline videos keep their stored path
  EXPECT_EQ(result.offline,
            (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, std::nullopt, "file not found",
                                                     "file not found"}));
  EXPECT_EQ(result.missing, (std::vector<std::string>{(dir / "gone.mov").string() + " (video)", "/gone/.. (video)"}));
}

}  // namespace
}  // namespace tessaphon::engine
