#include "tessaphon/engine/io/recorded_takes.hpp"

#include "tessaphon/tssn/session_edit.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_input.hpp"
#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/core/undo.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMaxI64 = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kMaxProbedFrames = std::uint64_t{1} << 28;
constexpr std::int64_t kMaxPasses = 1000;

using Bytes = std::vector<std::uint8_t>;

// The whole file, read through the file-access check of the calling thread; failures read
// "{path}: {reason}".
std::expected<Bytes, std::string> read_take_file(const fs::path& path) {
  auto file = open_checked_file(path.native(), FileAccess::Read, O_RDONLY | O_CLOEXEC);
  if (!file) return std::unexpected(std::move(file.error()));
  const auto failure = [&](int error) {
    return fmt::format("{}: {}", path.string(), host::os_error_text(error));
  };
  struct stat info {};
  if (::fstat(file->fd(), &info) != 0) return std::unexpected(failure(errno));
  if (!S_ISREG(info.st_mode))
    return std::unexpected(fmt::format("{}: not a regular file", path.string()));
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const auto got = ::read(file->fd(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(failure(errno));
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

std::uint64_t shortest_channel(const audio::DecodedAudio& audio) {
  if (audio.buffer.planes.empty()) return 0;
  std::uint64_t frames = std::numeric_limits<std::uint64_t>::max();
  for (const auto& channel : audio.buffer.planes)
    frames = std::min<std::uint64_t>(frames, channel.size());
  return frames;
}

std::int64_t as_length(std::uint64_t frames) {
  return frames > static_cast<std::uint64_t>(kMaxI64) ? kMaxI64 : static_cast<std::int64_t>(frames);
}

struct TakeFile {
  fs::path path;
  std::optional<TakeAudio> audio;  // decoded now, or only probed until a segment needs it
  std::int64_t length = 0;
  bool resampled = false;
  tssn::Range range;  // its place in the track's continuous recording
};

struct TakeSegment {
  std::int64_t a = 0, b = 0;  // [a, b) of the continuous recording
  std::int64_t pass_offset = 0;
  std::int64_t position = 0;  // where on the timeline it goes
};

struct KeptSource {
  std::string name;
  std::uint64_t id = 0;
  tssn::Range range;
};

// The probed length at the session rate.
std::expected<TakeFile, std::string> probe_take(const fs::path& path, std::uint32_t session_rate) {
  const auto bytes = read_take_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  const auto info = audio::audio_file_info(*bytes, "wav");
  if (!info)
    return std::unexpected(
        fmt::format("{}: {}", path.string(), audio::fmt_audio_error(info.error())));
  TakeFile take{path, std::nullopt, 0, false, {}};
  std::uint64_t frames = info->frames;
  if (info->sample_rate != session_rate && info->sample_rate != 0 && session_rate != 0) {
    const double scaled =
        static_cast<double>(session_rate) / info->sample_rate * static_cast<double>(info->frames);
    const auto rounded = base::round_to_i64(scaled);
    frames = std::min<std::uint64_t>(rounded < 0 ? 0 : static_cast<std::uint64_t>(rounded),
                                     kMaxProbedFrames);
    take.resampled = true;
  }
  take.length = as_length(frames);
  return take;
}

// The part of [start, start + length] inside the punch range, when not empty.
std::optional<std::pair<std::int64_t, std::int64_t>> punched(std::int64_t start,
                                                             std::int64_t length,
                                                             const tssn::Range& punch) {
  const auto lo = std::max(start, punch.start);
  const auto hi = std::min(base::saturating_add(start, length), punch.end);
  if (lo < hi) return std::pair{lo, hi};
  return std::nullopt;
}

std::vector<TakeSegment> plan_segments(std::int64_t total, std::int64_t pass,
                                       const RecordingSpan& span) {
  std::vector<TakeSegment> segments;
  if (total < 1) return segments;
  const auto first = std::min(total, pass);
  if (!span.punch) {
    segments.push_back({0, first, 0, span.start});
  } else if (const auto kept = punched(span.start, first, span.punch_range)) {
    const auto a = base::saturating_sub(kept->first, span.start);
    segments.push_back({a, base::saturating_add(a, kept->second - kept->first), 0, kept->first});
  }
  for (std::int64_t i = 1; i < kMaxPasses; ++i) {
    if (pass > kMaxI64 / i) break;
    const auto pass_start = i * pass;
    if (pass_start >= total) break;
    const auto length = std::min(pass, total - pass_start);
    if (length < pass / 8) break;  // a short last pass is dropped
    if (!span.punch) {
      segments.push_back(
          {pass_start, base::saturating_add(pass_start, length), pass_start, span.start});
    } else if (const auto kept = punched(span.start, length, span.punch_range)) {
      const auto a =
          base::saturating_add(pass_start, base::saturating_sub(kept->first, span.start));
      segments.push_back(
          {a, base::saturating_add(a, kept->second - kept->first), pass_start, kept->first});
    }
  }
  return segments;
}

std::string take_name(const fs::path& path) {
  const auto stem = path.has_filename() ? file_stem_of(path) : std::string();
  if (stem.empty() || !base::is_valid_utf8(stem)) return "Take";
  return stem;
}

}  // namespace

std::expected<TakeAudio, std::string> decode_take_audio(const fs::path& path,
                                                        std::uint32_t session_rate,
                                                        const Resampler& resample) {
  // The file is read as the decoder goes rather than loaded whole first.
  auto file = open_checked_file(path.native(), FileAccess::Read, O_RDONLY | O_CLOEXEC);
  if (!file) return std::unexpected(std::move(file.error()));
  const auto source = audio::file_byte_source(std::move(*file));
  if (!source) return std::unexpected(fmt::format("{}: {}", path.string(), source.error().text));
  auto decoded = audio::decode_audio_source(*source, "wav", audio::DecodeOptions{});
  if (!decoded)
    return std::unexpected(
        fmt::format("{}: {}", path.string(), audio::fmt_audio_error(decoded.error())));
  TakeAudio take{std::move(*decoded), false};
  const auto rate = take.audio.buffer.sample_rate;
  if (rate != 0 && rate != session_rate) {
    if (!resample)
      return std::unexpected(
          fmt::format("{}: its sample rate of {} Hz cannot be converted to the session's {} Hz",
                      path.string(), rate, session_rate));
    take.audio.buffer.planes = resample(std::move(take.audio.buffer.planes), rate, session_rate);
    take.audio.buffer.sample_rate = session_rate;
    take.resampled = true;
  }
  return take;
}

std::expected<std::uint64_t, std::string> add_recorded_source(tssn::Session& session,
                                                              std::string name,
                                                              audio::DecodedAudio audio,
                                                              std::string path,
                                                              const Resampler& resample) {
  if (audio.buffer.sample_rate != 0 && audio.buffer.sample_rate != session.sample_rate &&
      resample) {
    audio.buffer.planes =
        resample(std::move(audio.buffer.planes), audio.buffer.sample_rate, session.sample_rate);
    audio.buffer.sample_rate = session.sample_rate;
  }
  const auto id = tssn::allocate_id(session);
  if (!id) return std::unexpected(id.error());
  tssn::Source source;
  source.id = *id;
  source.name = std::move(name);
  source.path = std::move(path);
  source.channels =
      static_cast<std::uint16_t>(std::min<std::size_t>(audio.buffer.planes.size(), 65535));
  source.frames = shortest_channel(audio);
  source.sample_rate = audio.buffer.sample_rate;
  source.format = tssn::SourceFormat::Wav;
  session.sources.push_back(std::move(source));
  tssn::insert_source_audio(session.source_audio, *id, tssn::build_source_audio(std::move(audio)));
  return *id;
}

namespace {

using TrackTakes = std::pair<std::uint64_t, std::vector<fs::path>>;

// Takes grouped by track, tracks in order of first appearance, files in recording order.
std::vector<TrackTakes> takes_by_track(std::span<const RecordedTake> takes) {
  std::vector<TrackTakes> groups;
  for (const auto& take : takes) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.first == take.track; });
    if (group == groups.end()) group = groups.insert(groups.end(), {take.track, {}});
    group->second.push_back(take.path);
  }
  return groups;
}

// One track's files with their lengths. Loop and punch recordings only probe a file here, since
// most of a long pass may be cut away; a plain recording decodes it at once. A file that cannot be
// read becomes a notice and is left out.
std::vector<TakeFile> read_track_takes(std::span<const fs::path> paths, std::uint32_t rate,
                                       bool streaming, const Resampler& resample,
                                       std::vector<std::string>& notices) {
  std::vector<TakeFile> files;
  for (const auto& path : paths) {
    if (streaming) {
      auto probed = probe_take(path, rate);
      if (!probed) {
        notices.push_back(std::move(probed.error()));
        continue;
      }
      files.push_back(std::move(*probed));
    } else {
      auto decoded = decode_take_audio(path, rate, resample);
      if (!decoded) {
        notices.push_back(std::move(decoded.error()));
        continue;
      }
      const auto length = as_length(shortest_channel(decoded->audio));
      const bool resampled = decoded->resampled;
      files.push_back({path, std::move(*decoded), length, resampled, {}});
    }
  }
  return files;
}

// Places the files end to end, one continuous recording of the track; gives its length.
std::int64_t join_end_to_end(std::vector<TakeFile>& files) {
  std::int64_t total = 0;
  for (auto& file : files) {
    file.range = {total, base::saturating_add(total, file.length)};
    total = file.range.end;
  }
  return total;
}

// Adds every file that a segment uses as a source, decoding it now when it was only probed, and
// trims its range to the audio it really holds.
std::vector<KeptSource> add_used_sources(tssn::Session& session, std::vector<TakeFile>& files,
                                         std::span<const TakeSegment> segments,
                                         const Resampler& resample, TakeCommit& result) {
  std::vector<KeptSource> sources;
  for (auto& file : files) {
    const bool used = std::any_of(segments.begin(), segments.end(), [&](const TakeSegment& s) {
      return std::max(s.a, file.range.start) < std::min(s.b, file.range.end);
    });
    if (!used) continue;
    if (!file.audio) {
      auto decoded = decode_take_audio(file.path, session.sample_rate, resample);
      if (!decoded) {
        result.notices.push_back(std::move(decoded.error()));
        continue;
      }
      file.audio = std::move(*decoded);
    }
    const auto usable =
        std::min(file.range.end - file.range.start, as_length(shortest_channel(file.audio->audio)));
    file.range.end = base::saturating_add(file.range.start, usable);
    auto name = take_name(file.path);
    auto id = add_recorded_source(session, name, std::move(file.audio->audio), file.path.string(),
                                  resample);
    if (!id) {
      result.notices.push_back(std::move(id.error()));
      continue;
    }
    session.sources.back().unsaved = file.resampled;
    result.changed = true;
    sources.push_back({std::move(name), *id, file.range});
  }
  return sources;
}

// Every later pass starts a new playlist of the track ("Audio 1.02", ...) and becomes current.
void open_pass_playlist(tssn::Session& session, std::uint64_t track_id) {
  auto* track = tssn::find_track(session.tracks, track_id);
  track->playlists.push_back(
      {fmt::format("{}.{:02}", track->name, track->playlists.size() + 1), {}});
  track->active_playlist = track->playlists.size() - 1;
}

// One clip for each part of a source that falls inside the segment, placed where the segment goes.
void place_segment_clips(tssn::Session& session, std::uint64_t track_id, const TakeSegment& segment,
                         std::span<const KeptSource> sources, TakeCommit& result) {
  for (const auto& source : sources) {
    const auto lo = std::max(source.range.start, segment.a);
    const auto hi = std::min(source.range.end, segment.b);
    if (!(lo < hi)) continue;
    const auto id = tssn::allocate_id(session);
    if (!id) {
      result.notices.push_back(id.error());
      continue;
    }
    tssn::Clip clip;
    clip.id = *id;
    clip.name = source.name;
    clip.start = base::saturating_add(segment.position, lo - segment.a);
    clip.length = std::max<std::int64_t>(1, hi - lo);
    clip.content.kind = tssn::ClipContent::Kind::Audio;
    clip.content.source = source.id;
    clip.content.offset = lo - source.range.start;
    place_clip_on_track(session, track_id, std::move(clip));
    result.clips.push_back(*id);
    result.changed = true;
  }
}

}  // namespace

TakeCommit commit_recorded_takes(tssn::Session& session, const RecordingSpan& span,
                                 std::span<const RecordedTake> takes, const Resampler& resample) {
  TakeCommit result;
  const bool streaming = span.loop || span.punch;
  for (const auto& [track_id, paths] : takes_by_track(takes)) {
    std::vector<TakeFile> files =
        read_track_takes(paths, session.sample_rate, streaming, resample, result.notices);
    ++result.revisions;
    if (tssn::find_track(std::as_const(session.tracks), track_id) == nullptr) continue;

    const std::int64_t total = join_end_to_end(files);
    const auto pass = std::max<std::int64_t>(1, span.loop ? span.loop_length : total);
    const auto segments = plan_segments(total, pass, span);
    const auto sources = add_used_sources(session, files, segments, resample, result);
    for (const auto& segment : segments) {
      if (segment.pass_offset > 0) {
        open_pass_playlist(session, track_id);
        result.changed = true;
      }
      place_segment_clips(session, track_id, segment, sources, result);
    }
  }
  return result;
}

std::vector<std::uint64_t> commit_recorded_takes(Engine& engine, const RecordingSpan& span,
                                                 std::span<const RecordedTake> takes,
                                                 const Resampler& resample) {
  if (takes.empty()) return {};
  const auto before = engine.shared_session();
  auto result = commit_recorded_takes(engine.session_mut(), span, takes, resample);
  for (auto& notice : result.notices) add_notice(engine, std::move(notice));
  if (result.changed) push_undo(engine, kRecordUndoLabel, before);
  return std::move(result.clips);
}

Json set_record_mode(Engine& engine, const Json& params, std::string_view mode) {
  return set_record_mode(engine.session_mut(), params, mode);
}

Json set_record_mode(tssn::Session& session, const Json& params, std::string_view mode) {
  std::optional<bool> value;
  if (params.is_object()) {
    const auto found = params.find("value");
    if (found != params.end() && found->is_boolean()) value = found->get<bool>();
  }
  auto& current = session.edit.record_mode;
  if (value) {
    current = *value ? std::string(mode) : std::string("normal");
  } else {
    current = current == mode ? std::string("normal") : std::string(mode);
  }
  Json result = Json::object();
  add_field(result, "record_mode", current);
  return result;
}

}  // namespace tessaphon::engine
