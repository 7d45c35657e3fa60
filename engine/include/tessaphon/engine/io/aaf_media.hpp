#pragma once
// Finding the audio files an AAF composition names: each locator is redirected by its file name
// into the media folder the user chose, or looked up where it points when none was chosen.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessaphon::engine {

struct AafMediaFound {
  std::string path;
  std::optional<std::string> relinked_from;  // the locator, when the file was found elsewhere
  std::uint64_t frames = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  friend bool operator==(const AafMediaFound&, const AafMediaFound&) = default;
};
struct AafMediaMissing {
  std::string path;
  friend bool operator==(const AafMediaMissing&, const AafMediaMissing&) = default;
};
struct AafMediaRefused {
  std::string text;
  friend bool operator==(const AafMediaRefused&, const AafMediaRefused&) = default;
};
using AafMediaAnswer = std::variant<AafMediaFound, AafMediaMissing, AafMediaRefused>;

class AafMediaRelinker {
 public:
  explicit AafMediaRelinker(std::optional<std::filesystem::path> media_folder)
      : media_folder_(std::move(media_folder)) {}

  // Where the locator's media is and its WAV format. The read access is checked before anything
  // about the file is looked at, so a refused location is never told apart from others; with a
  // media folder, a locator the grant refuses is taken by its text, its links not followed.
  AafMediaAnswer relink_aaf_media(std::string_view locator) const;

 private:
  std::optional<std::filesystem::path> media_folder_;
};

}  // namespace tessaphon::engine
