#include "tessaphon/engine/io/aaf_media.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "scratch_folder.hpp"
#include "tessaphon/engine/core/file_access.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_text;

std::string tiny_wav() {
  // 16-bit mono PCM at 48 kHz, two frames.
  return std::string("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\xBB\0\0\0\x77\x01\0\x02\0\x10\0data\x04\0\0\0\0\0\0\0", 48);
}

TEST(AafMedia, LocatorsAreFoundMissingOrRelinked) {
  ScratchFolder media;
  const fs::path folder = fs::canonical(media.path());
  write_text(folder / "kick.wav", tiny_wav());
  write_text(folder / "song.aif", "FORM....AIFF");

  const AafMediaRelinker direct(std::nullopt);
  const auto found = direct.relink_aaf_media((folder / "kick.wav").string());
  ASSERT_TRUE(std::holds_alternative<AafMediaFound>(found));
  EXPECT_EQ(std::get<AafMediaFound>(found), (AafMediaFound{(folder / "kick.wav").string(), std::nullopt, 2, 48000, 1}));

  const AafMediaRelinker relinker(folder);
  const auto moved = relinker.relink_aaf_media("/Volumes/Old/Audio/kick.wav");
  ASSERT_TRUE(std::holds_alternative<AafMediaFound>(moved));
  EXPECT_EQ(std::get<AafMediaFound>(moved).path, (folder / "kick.wav").string());
  EXPECT_EQ(std::get<AafMediaFound>(moved).relinked_from, "/Volumes/Old/Audio/kick.wav");

  EXPECT_EQ(std::get<AafMediaMissing>(relinker.relink_aaf_media("/Volumes/Old/snare.wav")).path,
            (folder / "snare.wav").string());
  EXPECT_EQ(std::get<AafMediaRefused>(relinker.relink_aaf_media("/")).text, "Locator has no file name: /");
  const auto aiff = std::get<AafMediaRefused>(relinker.relink_aaf_media("/x/song.aif")).text;
  EXPECT_TRUE(aiff.starts_with((folder / "song.aif").string() + ": ")) << aiff;

  const AafMediaRelinker dotted(folder / "sub" / "..");  // not the folder exactly as chosen
  EXPECT_TRUE(std::holds_alternative<AafMediaRefused>(dotted.relink_aaf_media("/x/kick.wav")));
}

TEST(AafMedia, RefusedLocationsRevealNothing) {
  ScratchFolder allowed;
  ScratchFolder outside;
  write_text(outside / "real.wav", tiny_wav());
  auto grant = std::make_shared<FileGrant>();
  grant->read_roots.push_back({fs::canonical(allowed.path()), allowed.path().string()});
  FileGrantScope scope(grant);
  const AafMediaRelinker direct(std::nullopt);
  const auto present = direct.relink_aaf_media((outside / "real.wav").string());
  const auto absent = direct.relink_aaf_media((outside / "none.wav").string());
  ASSERT_TRUE(std::holds_alternative<AafMediaRefused>(present));
  ASSERT_TRUE(std::holds_alternative<AafMediaRefused>(absent));  // not Missing: the same answer kind
}

}  // namespace
}  // namespace tessaphon::engine
