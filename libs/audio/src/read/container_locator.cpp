// Where the container of a file for the general decoding library starts, and its size checks.
#include "tessaphon/audio/container_locator.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/audio/mp4_box_checks.hpp"
#include "tessaphon/audio/stream_frames.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kWindow = std::uint64_t{1} << 20;
constexpr int kMaxSyncCandidates = 256;

bool has(std::span<const std::uint8_t> data, std::uint64_t at, std::string_view id) {
  return at <= data.size() && data.size() - at >= id.size() && std::memcmp(data.data() + at, id.data(), id.size()) == 0;
}

bool riff_wave_at(std::span<const std::uint8_t> data, std::uint64_t at) {
  return (has(data, at, "RIFF") || has(data, at, "RF64") || has(data, at, "BW64")) && has(data, at + 8, "WAVE");
}

// The last position of the window at which four bytes still fit, plus one.
std::uint64_t window_end(std::span<const std::uint8_t> data, std::uint64_t start) {
  const std::uint64_t end = std::min<std::uint64_t>(data.size(), start + std::min(kWindow, data.size() - std::min<std::uint64_t>(start, data.size())));
  return end >= 3 ? end - 3 : 0;
}

// The second byte of a frame sync decides which raw stream a candidate could start.
std::optional<FrameSyntax> sync_candidate(std::uint8_t second) {
  if (second < 0xE0) return std::nullopt;
  if (second == 0xF0 || second == 0xF1 || second == 0xF8 || second == 0xF9) return FrameSyntax::Adts;
  if ((second >= 0xE2 && second <= 0xE7) || (second >= 0xF2 && second <= 0xF7) || second >= 0xFA)
    return FrameSyntax::MpegAudio;
  return std::nullopt;
}

// The size checks of the container `name` whose signature stands at `at`; `walk_from` is where an
// ISO base media box walk begins.
std::expected<ContainerChecks, AudioError> run_checks(std::span<const std::uint8_t> data, std::string_view name,
                                                      std::uint64_t at, std::uint64_t walk_from) {
  ContainerChecks result;
  const auto here = data.subspan(at);
  if (name == "flac") {
    auto facts = check_flac_metadata(here);
    if (!facts) return std::unexpected(facts.error());
    result.flac = *facts;
  } else if (name == "caf") {
    if (auto ok = check_caf_chunks(here); !ok) return std::unexpected(ok.error());
  } else if (name == "wave") {
    if (auto ok = check_wav_info_sizes(here); !ok) return std::unexpected(ok.error());
  } else if (auto ok = check_mp4_audio_boxes(data, walk_from, data.size()); !ok) {
    return std::unexpected(ok.error());
  }
  result.checked = name;
  return result;
}

struct Signature {
  std::string_view magic;
  std::string_view name;
};

std::vector<Signature> signatures_for(FileKind hint) {
  switch (hint) {
    case FileKind::Wav: return {{"RIFF", "wave"}, {"RF64", "wave"}, {"BW64", "wave"}};
    case FileKind::Flac: return {{"fLaC", "flac"}};
    case FileKind::Caf: return {{"caff", "caf"}};
    case FileKind::Mp4:
    case FileKind::QuickTime:
    case FileKind::Adts: return {{"ftyp", "isomp4"}};
    case FileKind::Aiff:
    case FileKind::Ogg:
    case FileKind::MpegAudio: return {};
    default: return {{"caff", "caf"}, {"ftyp", "isomp4"}, {"fLaC", "flac"}, {"RIFF", "wave"}};
  }
}

}  // namespace

std::expected<std::optional<LocatedContainer>, AudioError> locate_stream_start(std::span<const std::uint8_t> data,
                                                                               std::uint64_t start) {
  const auto source = ByteSource::borrowed(data);
  int candidates = 0;
  const auto end = window_end(data, start);
  for (std::uint64_t at = start; at < end; ++at) {
    if (has(data, at, "fLaC")) return LocatedContainer{"flac", at};
    if (has(data, at, "caff")) return LocatedContainer{"caf", at};
    if (has(data, at, "OggS") || has(data, at, "\x1A\x45\xDF\xA3")) return std::nullopt;
    if (has(data, at, "FORM") && (has(data, at + 8, "AIFF") || has(data, at + 8, "AIFC"))) return std::nullopt;
    if (riff_wave_at(data, at)) return LocatedContainer{"wave", at};
    if (data[at] == 0xFF) {
      if (const auto syntax = sync_candidate(data[at + 1])) {
        // Raw streams belong to the own readers; the library only gets those they gave up on.
        if (++candidates > kMaxSyncCandidates) return std::nullopt;
        auto stream = stream_starts_at(source, at, *syntax);
        if (!stream) return std::unexpected(stream.error());
        if (*stream) return std::nullopt;
      }
    }
    if (data.size() - at >= 8 && has(data, at + 4, "ftyp")) return LocatedContainer{"isomp4", at};
  }
  return std::nullopt;
}

std::expected<ContainerChecks, AudioError> check_container_sizes(std::span<const std::uint8_t> data,
                                                                 std::uint64_t start, FileKind hint) {
  const auto signatures = signatures_for(hint);
  const auto end = signatures.empty() ? start : window_end(data, start);
  for (std::uint64_t at = start; at < end; ++at) {
    for (const auto& signature : signatures) {
      if (!has(data, at, signature.magic)) continue;
      if (signature.name == "wave" && !has(data, at + 8, "WAVE")) continue;
      // The box walk starts at the box whose type the signature is.
      return run_checks(data, signature.name, at, signature.name == "isomp4" ? (at >= 4 ? at - 4 : 0) : at);
    }
  }
  auto located = locate_stream_start(data, start);
  if (!located) return std::unexpected(located.error());
  if (!*located) return ContainerChecks{};
  return run_checks(data, (*located)->name, (*located)->offset, (*located)->offset);
}

}  // namespace tessaphon::audio
