#include "tessaphon/engine/io/aaf_media.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <memory>
#include <thread>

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

TEST(AafMedia, WithAMediaFolderALinkOutsideTheGrantIsNotFollowed) {
  ScratchFolder scratch;
  const fs::path root = fs::canonical(scratch.path());
  const fs::path media = root / "granted/media";
  write_text(media / "kick.wav", tiny_wav());
  write_text(root / "secret/hidden-name/kick.wav", tiny_wav());
  fs::create_symlink(root / "secret/hidden-name/kick.wav", root / "granted/link.wav");
  fs::create_symlink(media / "kick.wav", root / "granted/alias.wav");
  auto grant = std::make_shared<FileGrant>();
  grant->read_roots.push_back({root / "granted", (root / "granted").string()});
  const FileGrantScope scope(grant);
  const AafMediaRelinker relinker(media);

  // Taken by its own name: the link's target is neither followed nor named in the answer.
  const auto outside = relinker.relink_aaf_media((root / "granted/link.wav").string());
  const auto texts = std::visit(
      [](const auto& answer) {
        if constexpr (requires { answer.relinked_from; })
          return answer.path + answer.relinked_from.value_or("");
        else if constexpr (requires { answer.path; })
          return answer.path;
        else
          return answer.text;
      },
      outside);
  EXPECT_EQ(texts.find("hidden-name"), std::string::npos) << texts;
  EXPECT_EQ(std::get<AafMediaMissing>(outside).path, (media / "link.wav").string());

  // A link that stays inside the grant is still followed to the file it names.
  const auto inside = relinker.relink_aaf_media((root / "granted/alias.wav").string());
  ASSERT_TRUE(std::holds_alternative<AafMediaFound>(inside));
  EXPECT_EQ(std::get<AafMediaFound>(inside).path, (media / "kick.wav").string());
  EXPECT_EQ(std::get<AafMediaFound>(inside).relinked_from, std::nullopt);
}

TEST(AafMedia, AFolderSwappedForALinkAfterTheCheckIsNotRead) {
  // One thread keeps exchanging the granted folder with a link to an outside folder holding a
  // longer file of the same name; every file that is found must be the granted one.
  ScratchFolder scratch;
  const fs::path root = fs::canonical(scratch.path());
  write_text(root / "granted/d/kick.wav", tiny_wav());
  std::string longer = tiny_wav();
  longer[4] = '\x2c';
  longer[40] = '\x08';
  write_text(root / "secret/kick.wav", longer + std::string(4, '\0'));
  auto grant = std::make_shared<FileGrant>();
  grant->read_roots.push_back({root / "granted", (root / "granted").string()});
  const fs::path d = root / "granted/d";
  const fs::path other = root / "granted/other";
  ASSERT_EQ(::symlink((root / "secret").c_str(), other.c_str()), 0);
  const auto exchange = [&] { return ::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE); };
  const FileGrantScope scope(grant);
  const AafMediaRelinker direct(std::nullopt);
  int found = 0;
  {
    // Joined when the block ends, also when an assertion leaves it early; always leaves an even
    // number of exchanges behind.
    std::jthread swapper([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (exchange() == 0) exchange();
      }
    });
    for (int i = 0; i < 3000; ++i) {
      const auto answer = direct.relink_aaf_media((d / "kick.wav").string());
      if (!std::holds_alternative<AafMediaFound>(answer)) continue;
      ++found;
      ASSERT_EQ(std::get<AafMediaFound>(answer).frames, 2u);
    }
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace tessaphon::engine
