#include "tessaphon/audio/encode_options.hpp"

#include <array>
#include <utility>

namespace tessaphon::audio {
namespace {

constexpr std::array<std::pair<OutputFormat, std::string_view>, 9> kNames{{
    {OutputFormat::Wav, "Wav"},
    {OutputFormat::Aiff, "Aiff"},
    {OutputFormat::Flac, "Flac"},
    {OutputFormat::Aac, "Aac"},
    {OutputFormat::Alac, "Alac"},
    {OutputFormat::Mp3, "Mp3"},
    {OutputFormat::Ac3, "Ac3"},
    {OutputFormat::Eac3, "Eac3"},
    {OutputFormat::Ogg, "Ogg"},
}};

}  // namespace

std::string_view to_text(OutputFormat format) {
  for (const auto& [value, name] : kNames)
    if (value == format) return name;
  return {};
}

std::optional<OutputFormat> output_format_from_text(std::string_view text) {
  for (const auto& [value, name] : kNames)
    if (name == text) return value;
  return std::nullopt;
}

std::optional<std::string_view> encoder_feature(OutputFormat format) {
  switch (format) {
    case OutputFormat::Wav:
    case OutputFormat::Aiff:
    case OutputFormat::Flac:
      return std::nullopt;
    case OutputFormat::Aac:
      return "aac-encode";
    case OutputFormat::Alac:
      return "alac-encode";
    case OutputFormat::Mp3:
      return "mp3-encode";
    case OutputFormat::Ac3:
      return "ac3-encode";
    case OutputFormat::Eac3:
      return "eac3-encode";
    case OutputFormat::Ogg:
      return "vorbis-encode";
  }
  return std::nullopt;
}

}  // namespace tessaphon::audio
