#include "tessaphon/engine/io/audio_import.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kCommand = "file.import_audio";

std::optional<std::string> lower_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.find('/') != std::string_view::npos || !base::is_valid_utf8(ext)) return std::nullopt;
  return base::ascii_lower(ext);
}

std::string import_stem(std::string_view name) {
  const std::string stem = std::filesystem::path(std::string(name)).stem().native();
  return stem.empty() || !base::is_valid_utf8(stem) ? std::string("Audio") : stem;
}

tssn::ChannelFormat format_for_channels(std::size_t channels) {
  using tssn::ChannelVariant;
  static constexpr ChannelVariant layouts[] = {
      ChannelVariant::Mono,       ChannelVariant::Mono,       ChannelVariant::Stereo,
      ChannelVariant::Lcr,        ChannelVariant::Quad,       ChannelVariant::Surround50,
      ChannelVariant::Surround51, ChannelVariant::Surround70, ChannelVariant::Surround71};
  return {channels < std::size(layouts) ? layouts[channels] : ChannelVariant::Stereo, 0};
}

}  // namespace

std::string import_name(const std::filesystem::path& path) {
  const std::string last = path.filename().native();
  return last.empty() || !base::is_valid_utf8(last) ? std::string("Audio") : last;
}

// The stored format of an imported file: the container the reader opened, and for MP4 and CAF
// tracks the codec inside them.
tssn::SourceFormat source_format_of(const audio::AudioInfo& info) {
  using audio::FileKind;
  if (info.codec == audio::codec::kFlac) return tssn::SourceFormat::Flac;
  if (info.codec == audio::codec::kAlac) return tssn::SourceFormat::Alac;
  switch (info.container) {
    case FileKind::Wav: return tssn::SourceFormat::Wav;
    case FileKind::Aiff: return tssn::SourceFormat::Aiff;
    case FileKind::Flac: return tssn::SourceFormat::Flac;
    case FileKind::MpegAudio: return tssn::SourceFormat::Mp3;
    case FileKind::Ogg: return tssn::SourceFormat::Ogg;
    case FileKind::Caf: return tssn::SourceFormat::Caf;
    case FileKind::Adts: return tssn::SourceFormat::Aac;
    case FileKind::Mp4:
    case FileKind::QuickTime:
      return info.codec == audio::codec::kAac || info.codec == audio::codec::kAacSbr ? tssn::SourceFormat::Aac
                                                                                       : tssn::SourceFormat::Other;
    default: return tssn::SourceFormat::Other;
  }
}

std::expected<DecodedImport, std::string> decode_audio_for_import(
    std::string_view name, std::span<const std::uint8_t> bytes, std::uint32_t session_rate) {
  const auto hint = lower_extension(name);
  auto decoded =
      audio::decode_audio_file(bytes, hint ? std::optional<std::string_view>(*hint) : std::nullopt,
                               {.track = std::nullopt, .max_samples = audio::kDecodeLimit});
  if (!decoded)
    return std::unexpected(std::string(name) + ": " + audio::fmt_audio_error(decoded.error()));
  const std::uint32_t file_rate = decoded->buffer.sample_rate;
  const audio::AudioInfo decoded_info = decoded->info;
  auto conformed = conform_audio_for_import(std::move(*decoded), session_rate, kConformSampleLimit);
  if (!conformed)
    return std::unexpected(std::string(name) + ": " + conform_refusal_text(conformed.error()));
  const bool empty = conformed->buffer.planes.empty() ||
                     std::any_of(conformed->buffer.planes.begin(), conformed->buffer.planes.end(),
                                 [](const auto& channel) { return channel.empty(); });
  if (empty) return std::unexpected(std::string(name) + ": no audio");
  DecodedImport result;
  result.file_rate = file_rate;
  result.format = source_format_of(decoded_info);
  if (decoded_info.metadata) result.time_reference = decoded_info.metadata->time_reference;
  result.audio = tssn::build_source_audio(std::move(*conformed));
  return result;
}

std::expected<PreparedImport, std::string> prepare_audio_import(const std::filesystem::path& path,
                                                                std::uint32_t session_rate) {
  auto bytes = read_import_file(path, kMediaImportByteLimit);
  if (!bytes) return std::unexpected(to_text(bytes.error()));
  const std::string name = import_name(path);
  auto decoded = decode_audio_for_import(
      name, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
      session_rate);
  if (!decoded) return std::unexpected(decoded.error());
  std::error_code error;
  auto canonical = std::filesystem::canonical(path, error);
  return PreparedImport{error ? path : canonical, std::move(decoded->audio), session_rate};
}

std::uint64_t convert_time_reference(std::uint64_t reference, std::uint32_t file_rate,
                                     std::uint32_t session_rate) {
  if (file_rate == 0 || file_rate == session_rate) return reference;
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(reference) * session_rate + file_rate / 2) / file_rate;
  const auto top = std::numeric_limits<std::uint64_t>::max();
  return scaled > top ? top : static_cast<std::uint64_t>(scaled);
}

std::expected<Json, CommandError> import_decoded_audio(Engine& engine, std::string_view name,
                                                       const DecodedImport& decoded,
                                                       const std::filesystem::path& path,
                                                       std::optional<std::uint64_t> track,
                                                       std::int64_t at) {
  tssn::Session& session = engine.session_mut();
  if (track) {
    const tssn::Track* found =
        std::as_const(session.tracks).find_if([&](const tssn::Track& t) { return t.id == *track; });
    if (found == nullptr || found->kind != tssn::TrackKind::Audio) {
      return std::unexpected(
          CommandError::bad_parameters(std::string(kCommand), "audio files go on audio tracks"));
    }
  }
  auto source_id = add_audio_source(session, name, decoded.audio,
                                    base::to_utf8_lossy(path.native()), decoded.format);
  if (!source_id) return std::unexpected(CommandError::message(source_id.error()));
  tssn::Source& source = session.sources.back();
  if (decoded.time_reference) {
    source.time_reference =
        convert_time_reference(*decoded.time_reference, decoded.file_rate, session.sample_rate);
  }
  const std::uint64_t frames = source.frames;
  const std::size_t channels = decoded.audio ? decoded.audio->channels.size() : 0;

  std::uint64_t target = 0;
  if (track) {
    target = *track;
  } else {
    auto added = tssn::add_track(session, tssn::TrackKind::Audio, format_for_channels(channels),
                                 import_stem(name));
    if (!added) return std::unexpected(CommandError::message(added.error()));
    target = assign_default_input(session, *added);
  }

  auto clip_id = tssn::allocate_id(session);
  if (!clip_id) return std::unexpected(CommandError::message(clip_id.error()));
  tssn::Clip clip;
  clip.id = *clip_id;
  clip.name = source.name;
  clip.start = at;
  clip.length = static_cast<std::int64_t>(
      std::clamp<std::uint64_t>(frames, 1, std::numeric_limits<std::int64_t>::max()));
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = *source_id;
  clip.content.offset = 0;
  place_clip_on_track(session, target, std::move(clip));

  Json report = Json::object();
  add_field(report, "track", target);
  add_field(report, "clip", *clip_id);
  add_field(report, "source", *source_id);
  add_field(report, "frames", frames);
  add_field(report, "channels", static_cast<std::uint64_t>(channels));
  return report;
}

std::expected<Json, CommandError> import_audio_file(Engine& engine,
                                                    const std::filesystem::path& path,
                                                    std::optional<std::uint64_t> track,
                                                    std::int64_t at) {
  if (auto granted = check_file_read(path); !granted)
    return std::unexpected(CommandError::message(granted.error()));
  const std::string name = import_name(path);
  if (auto prepared = take_prepared_import(engine, path)) {
    DecodedImport decoded;
    decoded.audio = std::move(prepared->audio);
    decoded.file_rate = prepared->sample_rate;
    return import_decoded_audio(engine, name, decoded, path, track, at);
  }
  auto bytes = read_import_file(path, kMediaImportByteLimit);
  if (!bytes) return std::unexpected(bytes.error());
  auto decoded = decode_audio_for_import(
      name, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
      engine.session().sample_rate);
  if (!decoded) return std::unexpected(CommandError::message(decoded.error()));
  bytes->clear();
  return import_decoded_audio(engine, name, *decoded, path, track, at);
}

}  // namespace tessaphon::engine
