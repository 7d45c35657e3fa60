#include "tessaphon/audio/write_settings.hpp"

#include <array>
#include <utility>

namespace tessaphon::audio {
namespace {

constexpr std::array<std::pair<AudioFileFormat, std::string_view>, 9> kNames{{
    {AudioFileFormat::Wav, "Wav"},
    {AudioFileFormat::Aiff, "Aiff"},
    {AudioFileFormat::Flac, "Flac"},
    {AudioFileFormat::Aac, "Aac"},
    {AudioFileFormat::Alac, "Alac"},
    {AudioFileFormat::Mp3, "Mp3"},
    {AudioFileFormat::Ac3, "Ac3"},
    {AudioFileFormat::Eac3, "Eac3"},
    {AudioFileFormat::Ogg, "Ogg"},
}};

}  // namespace

std::string_view to_text(AudioFileFormat format) {
  for (const auto& [value, name] : kNames)
    if (value == format) return name;
  return {};
}

std::optional<AudioFileFormat> audio_file_format_from_text(std::string_view text) {
  for (const auto& [value, name] : kNames)
    if (name == text) return value;
  return std::nullopt;
}

std::optional<std::string_view> encoder_feature(AudioFileFormat format) {
  switch (format) {
    case AudioFileFormat::Wav:
    case AudioFileFormat::Aiff:
    case AudioFileFormat::Flac:
      return std::nullopt;
    case AudioFileFormat::Aac:
      return "aac-encode";
    case AudioFileFormat::Alac:
      return "alac-encode";
    case AudioFileFormat::Mp3:
      return "mp3-encode";
    case AudioFileFormat::Ac3:
      return "ac3-encode";
    case AudioFileFormat::Eac3:
      return "eac3-encode";
    case AudioFileFormat::Ogg:
      return "vorbis-encode";
  }
  return std::nullopt;
}

}  // namespace tessaphon::audio
