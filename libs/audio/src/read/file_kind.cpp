#include "tessaphon/audio/file_kind.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace tessaphon::audio {

namespace {

bool has(std::span<const std::uint8_t> b, std::size_t at, std::string_view id) {
  return b.size() >= at + id.size() && std::memcmp(b.data() + at, id.data(), id.size()) == 0;
}

std::string lower_extension(std::string_view extension) {
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string text(extension);
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

constexpr std::array<std::pair<std::string_view, FileKind>, 29> kExtensions{{
    {"wav", FileKind::Wav},        {"bwf", FileKind::Wav},        {"wave", FileKind::Wav},
    {"rf64", FileKind::Wav},       {"aif", FileKind::Aiff},       {"aiff", FileKind::Aiff},
    {"aifc", FileKind::Aiff},      {"flac", FileKind::Flac},      {"m4a", FileKind::Mp4},
    {"m4b", FileKind::Mp4},        {"mp4", FileKind::Mp4},        {"mov", FileKind::QuickTime},
    {"mkv", FileKind::Matroska},   {"mka", FileKind::Matroska},   {"webm", FileKind::WebM},
    {"ogg", FileKind::Ogg},        {"oga", FileKind::Ogg},        {"opus", FileKind::Ogg},
    {"caf", FileKind::Caf},        {"aac", FileKind::Adts},       {"adts", FileKind::Adts},
    {"mp3", FileKind::MpegAudio},  {"mp2", FileKind::MpegAudio},  {"mp1", FileKind::MpegAudio},
    {"mpa", FileKind::MpegAudio},  {"ac3", FileKind::Ac3},        {"ec3", FileKind::Ac3},
    {"eac3", FileKind::Ac3},       {"", FileKind::Unknown},
}};

}  // namespace

std::string_view to_text(FileKind kind) {
  switch (kind) {
    case FileKind::Wav: return "Wav";
    case FileKind::Aiff: return "Aiff";
    case FileKind::Flac: return "Flac";
    case FileKind::Mp4: return "Mp4";
    case FileKind::QuickTime: return "QuickTime";
    case FileKind::Matroska: return "Matroska";
    case FileKind::WebM: return "WebM";
    case FileKind::Ogg: return "Ogg";
    case FileKind::Caf: return "Caf";
    case FileKind::Adts: return "Adts";
    case FileKind::MpegAudio: return "MpegAudio";
    case FileKind::Ac3: return "Ac3";
    case FileKind::Unknown: return "Unknown";
  }
  return "Unknown";
}

std::uint64_t id3v2_tag_length(std::span<const std::uint8_t> b) {
  if (b.size() < 10 || !has(b, 0, "ID3")) return 0;
  const std::uint64_t size = (std::uint64_t{b[6] & 0x7Fu} << 21) | (std::uint64_t{b[7] & 0x7Fu} << 14) |
                             (std::uint64_t{b[8] & 0x7Fu} << 7) | std::uint64_t{b[9] & 0x7Fu};
  const bool footer = b[3] == 4 && (b[5] & 0x10) != 0;
  return size + 10 + (footer ? 10 : 0);
}

FileKind detect_magic(std::span<const std::uint8_t> b, bool nested) {
  if (b.size() < 4) return FileKind::Unknown;
  if ((has(b, 0, "RIFF") || has(b, 0, "RF64") || has(b, 0, "BW64")) && has(b, 8, "WAVE")) return FileKind::Wav;
  bool form_other = false;
  if (has(b, 0, "FORM") && b.size() >= 12) {
    if (has(b, 8, "AIFC") || has(b, 8, "AIFF")) return FileKind::Aiff;
    form_other = true;
  }
  if (!form_other) {
    if (b[0] == 0x1A && b[1] == 0x45 && b[2] == 0xDF && b[3] == 0xA3) {
      const auto window = b.first(std::min<std::size_t>(b.size(), 64));
      const std::string_view text(reinterpret_cast<const char*>(window.data()), window.size());
      return text.find("webm") != std::string_view::npos ? FileKind::WebM : FileKind::Matroska;
    }
    if (has(b, 0, "OggS")) return FileKind::Ogg;
    if (has(b, 0, "caff")) return FileKind::Caf;
    if (has(b, 0, "fLaC")) return FileKind::Flac;
  }
  if (b.size() >= 8) {
    if (has(b, 4, "ftyp")) return b.size() >= 12 && has(b, 8, "qt  ") ? FileKind::QuickTime : FileKind::Mp4;
    if (has(b, 0, "ID3") && b.size() >= 10) {
      if (nested) return FileKind::MpegAudio;
      const auto length = id3v2_tag_length(b);
      if (b.size() < length) return FileKind::MpegAudio;
      const auto after = detect_magic(b.subspan(static_cast<std::size_t>(length)), true);
      return after == FileKind::Unknown ? FileKind::MpegAudio : after;
    }
  }
  if (b[0] == 0x0B && b[1] == 0x77) return FileKind::Ac3;
  if (b[0] == 0xFF && b[1] >= 0xE0) {
    if ((b[1] & 0x06) != 0) return FileKind::MpegAudio;
    return b[1] >= 0xF0 ? FileKind::Adts : FileKind::Unknown;
  }
  return FileKind::Unknown;
}

FileKind kind_from_extension(std::string_view extension) {
  const auto text = lower_extension(extension);
  if (text.size() < 3 || text.size() > 4) return FileKind::Unknown;
  for (const auto& [name, kind] : kExtensions)
    if (name == text) return kind;
  return FileKind::Unknown;
}

FileKind detect_kind(std::span<const std::uint8_t> head, std::optional<std::string_view> extension) {
  const auto kind = detect_magic(head);
  if (kind != FileKind::Unknown || !extension) return kind;
  return kind_from_extension(*extension);
}

std::optional<OutputFormat> writer_format_from_extension(std::string_view extension) {
  const auto text = lower_extension(extension);
  if (text == "wav" || text == "bwf" || text == "wave") return OutputFormat::Wav;
  if (text == "aif" || text == "aiff" || text == "aifc") return OutputFormat::Aiff;
  if (text == "flac") return OutputFormat::Flac;
  return std::nullopt;
}

}  // namespace tessaphon::audio
