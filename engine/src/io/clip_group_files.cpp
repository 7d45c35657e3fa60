#include "tessaphon/engine/io/clip_group_files.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include <fmt/core.h>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/encode_audio_file.hpp"
#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/temp_file.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/tssn/json_writer.hpp"
#include "tessaphon/tssn/list_order.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kGroupAudioSampleLimit = std::uint64_t{1} << 30;

bool names_an_extension(const fs::path& path) {
  const std::string name = path.filename().native();
  return !name.empty() && name != "." && name != ".." && name.find('.', 1) != std::string::npos;
}

// The clip-group file's name without its extension, made a file stem.
std::string group_stem(const fs::path& target) {
  const std::string name = target.filename().native();
  if (name.empty() || name == "." || name == ".." || !base::is_valid_utf8(name)) return sanitize_file_stem("Clip Group");
  const std::size_t dot = name.rfind('.');
  return sanitize_file_stem(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

// Written whole through a temporary beside the target, so a reader never sees half a file.
std::expected<void, CommandError> write_whole_file(const fs::path& target, std::string_view bytes) {
  fs::path temporary = target;
  temporary += ".part";
  return write_file_atomically(temporary, target, bytes);
}

struct ExportLane {
  std::size_t track_position = 0;
  std::uint64_t track = 0;
  std::vector<tssn::Clip> clips;
};

std::size_t track_position(const tssn::Session& session, std::uint64_t id) {
  for (std::size_t i = 0; i < session.tracks.size(); ++i)
    if (session.tracks[i].id == id) return i;
  return session.tracks.size();
}

// Whether a lane may go onto a track of `kind`: audio clips need an audio track, MIDI clips a
// MIDI or instrument track; a lane with neither fits anywhere.
bool lane_fits(const std::vector<tssn::Clip>& lane, tssn::TrackKind kind) {
  const bool audio = std::any_of(lane.begin(), lane.end(),
                                 [](const tssn::Clip& c) { return c.content.kind == tssn::ClipContent::Kind::Audio; });
  const bool midi = std::any_of(lane.begin(), lane.end(),
                                [](const tssn::Clip& c) { return c.content.kind == tssn::ClipContent::Kind::Midi; });
  if (audio) return kind == tssn::TrackKind::Audio && !midi;
  if (midi) return kind == tssn::TrackKind::Midi || kind == tssn::TrackKind::Instrument;
  return true;
}

std::int64_t scaled(std::int64_t value, double ratio) {
  const double result = std::round(static_cast<double>(value) * ratio);
  if (std::isnan(result)) return 0;
  if (result >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (result <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(result);
}

// One loaded WAV of the group, by canonical path.
struct LoadedAudio {
  fs::path canonical;
  audio::DecodedAudio audio;
};

std::expected<std::vector<LoadedAudio>, CommandError> load_group_audio(const GroupFile& file, const fs::path& folder,
                                                                       const fs::path& canonical_folder,
                                                                       std::uint32_t session_rate,
                                                                       std::map<std::uint64_t, std::size_t>& by_key) {
  std::vector<LoadedAudio> loaded;
  std::map<std::string, std::size_t> by_path;
  for (const auto& [key, rel] : file.audio) {
    const auto escapes = [&] {
      return std::unexpected(CommandError::bad_parameters("file.import_clip_groups",
                                                          fmt::format("audio path escapes the group folder: {}", rel)));
    };
    const fs::path relative(rel);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return escapes();
    for (const fs::path& part : relative)
      if (part == "..") return escapes();
    const fs::path joined = folder / relative;
    auto canonical = canonical_path_guarded(joined);
    if (!canonical) return std::unexpected(canonical.error());
    const auto inside = fs::relative(*canonical, canonical_folder);
    if (inside.empty() || *inside.begin() == "..") return escapes();
    if (const auto seen = by_path.find(canonical->native()); seen != by_path.end()) {
      by_key[key] = seen->second;
      continue;
    }
    auto bytes = read_file_within_folder(joined, canonical_folder, kMediaImportByteLimit);
    if (!bytes) return std::unexpected(bytes.error());
    auto decoded = audio::decode_audio_file(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                            "wav", {.track = std::nullopt, .max_samples = kGroupAudioSampleLimit});
    if (!decoded) return std::unexpected(CommandError::failed(fmt::format("{}: {}", rel, audio::fmt_audio_error(decoded.error()))));
    bytes->clear();
    auto conformed = conform_audio_for_import(std::move(*decoded), session_rate, kGroupAudioSampleLimit);
    if (!conformed) {
      const std::string reason = conformed.error().kind == ConformRefusal::Kind::TooLarge
                                     ? std::string("too large to import")
                                     : conform_refusal_text(conformed.error());
      return std::unexpected(CommandError::failed(fmt::format("{}: {}", rel, reason)));
    }
    by_path.emplace(canonical->native(), loaded.size());
    by_key[key] = loaded.size();
    loaded.push_back({std::move(*canonical), std::move(*conformed)});
  }
  return loaded;
}

// The track lane `k` goes onto: the one at `base + k` when it can hold the lane, else a new one.
std::expected<std::uint64_t, std::string> lane_track(tssn::Session& session, std::optional<std::size_t> base,
                                                     std::size_t k, const std::vector<tssn::Clip>& lane,
                                                     const std::map<std::uint64_t, std::uint64_t>& sources) {
  if (base && *base + k < session.tracks.size()) {
    const tssn::Track& existing = session.tracks[*base + k];
    if (lane_fits(lane, existing.kind)) return existing.id;
  }
  bool audio = false;
  std::size_t channels = 2;
  for (const tssn::Clip& clip : lane) {
    if (clip.content.kind != tssn::ClipContent::Kind::Audio) continue;
    if (!audio) {
      if (const auto mapped = sources.find(clip.content.source); mapped != sources.end()) {
        const tssn::SourceAudio* found = tssn::find_source_audio(session.source_audio, mapped->second);
        channels = found != nullptr && found->channels.size() == 1 ? 1 : 2;
        audio = true;
      }
    }
  }
  audio = audio || std::any_of(lane.begin(), lane.end(),
                               [](const tssn::Clip& c) { return c.content.kind == tssn::ClipContent::Kind::Audio; });
  const tssn::ChannelFormat format{channels == 1 ? tssn::ChannelVariant::Mono : tssn::ChannelVariant::Stereo, 0};
  auto added = tssn::add_track(session, audio ? tssn::TrackKind::Audio : tssn::TrackKind::Midi, format, "Clip Group");
  if (!added) return added;
  return assign_default_input(session, *added);
}

}  // namespace

std::expected<std::string, std::string> clip_group_text(const GroupFile& file) {
  tssn::JsonWriter out;
  out.begin_object();
  out.member("format", file.format);
  out.member_u64("version", file.version);
  out.member_u64("sample_rate", file.sample_rate);
  out.member_i64("length", file.length);
  out.key("lanes");
  out.begin_array();
  for (const auto& lane : file.lanes) {
    out.begin_array();
    for (const tssn::Clip& clip : lane) tssn::write_json(out, clip);
    out.end_array();
  }
  out.end_array();
  out.key("audio");
  out.begin_object();
  for (const auto& [id, path] : file.audio) out.member(std::to_string(id), path);
  out.end_object();
  out.end_object();
  return std::move(out).finish();
}

std::expected<std::uint64_t, CommandError> export_clip_groups(const Engine& engine,
                                                              const std::vector<std::uint64_t>& clips,
                                                              std::string_view path) {
  fs::path target(path);
  if (!names_an_extension(target)) target += ".tsgrp";
  if (auto allowed = check_file_write(target); !allowed) return std::unexpected(CommandError::failed(allowed.error()));
  const tssn::Session& session = engine.session();

  std::vector<ExportLane> lanes;
  std::uint64_t count = 0;
  for (const std::uint64_t id : clips) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found) continue;
    auto lane = std::find_if(lanes.begin(), lanes.end(), [&](const ExportLane& l) { return l.track == found->track; });
    if (lane == lanes.end()) {
      lanes.push_back({track_position(session, found->track), found->track, {}});
      lane = std::prev(lanes.end());
    }
    lane->clips.push_back(*found->clip);
    ++count;
  }
  if (count == 0) return std::unexpected(CommandError::bad_parameters("file.export_clip_groups", "no clips to export"));
  std::int64_t start = std::numeric_limits<std::int64_t>::max();
  std::int64_t end = std::numeric_limits<std::int64_t>::min();
  for (const auto& lane : lanes) {
    for (const tssn::Clip& clip : lane.clips) {
      start = std::min(start, clip.start);
      end = std::max(end, base::saturating_add(clip.start, clip.length));
    }
  }
  std::stable_sort(lanes.begin(), lanes.end(),
                   [](const ExportLane& a, const ExportLane& b) { return a.track_position < b.track_position; });

  const std::string folder_name = fmt::format("{} Audio", group_stem(target));
  const fs::path parent = target.parent_path();
  GroupFile file;
  file.format = std::string(kClipGroupFormat);
  file.version = 1;
  file.sample_rate = session.sample_rate;
  file.length = base::saturating_sub(end, start);
  audio::EncodeOptions settings;
  settings.bit_depth = audio::BitDepth::Float32;
  for (auto& lane : lanes) {
    std::vector<tssn::Clip> written;
    for (tssn::Clip clip : lane.clips) {
      clip.start = base::saturating_sub(clip.start, start);
      const std::uint64_t source_id = clip.content.source;
      if (clip.content.kind == tssn::ClipContent::Kind::Audio && !file.audio.contains(source_id)) {
        const auto source = std::find_if(session.sources.begin(), session.sources.end(),
                                         [&](const tssn::Source& s) { return s.id == source_id; });
        const tssn::SourceAudio* audio = tssn::find_source_audio(session.source_audio, source_id);
        if (source != session.sources.end() && audio != nullptr) {
          if (auto made = create_folder_guarded(parent / folder_name); !made) return std::unexpected(made.error());
          const auto bytes = audio::encode_audio_file(audio::AudioBuffer{audio->channels, audio->sample_rate}, settings);
          if (!bytes) return std::unexpected(CommandError::failed(audio::fmt_audio_error(bytes.error())));
          std::string rel = fmt::format("{}/{}_{}.wav", folder_name, sanitize_file_stem(source->name), source_id);
          const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
          if (auto saved = write_whole_file(parent / rel, view); !saved) return std::unexpected(saved.error());
          file.audio.emplace(source_id, std::move(rel));
        }
      }
      written.push_back(std::move(clip));
    }
    file.lanes.push_back(std::move(written));
  }
  auto text = clip_group_text(file);
  if (!text) return std::unexpected(CommandError::failed(text.error()));
  if (auto saved = write_whole_file(target, *text); !saved) return std::unexpected(saved.error());
  return count;
}

std::expected<std::vector<std::uint64_t>, CommandError> import_clip_groups(Engine& engine, std::string_view path,
                                                                           std::optional<std::uint64_t> target,
                                                                           std::int64_t at) {
  constexpr std::string_view kCommand = "file.import_clip_groups";
  const fs::path file_path(path);
  auto bytes = read_import_file(file_path, kDocumentImportByteLimit);
  if (!bytes) return std::unexpected(bytes.error());
  auto text = text_from_file_bytes(file_path, std::move(*bytes));
  if (!text) return std::unexpected(text.error());
  auto file = parse_group_file(*text);
  if (!file)
    return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "not a clip group file: " + file.error().display()));
  text->clear();
  if (file->format != kClipGroupFormat)
    return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "not a Tessaphon clip group file"));
  std::uint64_t clip_count = 0;
  for (const auto& lane : file->lanes) clip_count += std::max<std::size_t>(lane.size(), 1);
  if (clip_count > kClipGroupClipLimit || file->audio.size() > kClipGroupClipLimit)
    return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "clip group file has too many clips"));

  const fs::path folder = file_path.has_parent_path() ? file_path.parent_path() : fs::path(".");
  auto canonical_folder = canonical_path_guarded(folder);
  if (!canonical_folder) return std::unexpected(canonical_folder.error());
  std::map<std::uint64_t, std::size_t> file_of_key;
  auto loaded = load_group_audio(*file, folder, *canonical_folder, engine.session().sample_rate, file_of_key);
  if (!loaded) return std::unexpected(loaded.error());

  // Everything is read: only now does the session change.
  tssn::Session& session = engine.session_mut();
  std::vector<std::uint64_t> new_sources;
  for (LoadedAudio& entry : *loaded) {
    const std::string name = entry.canonical.filename().native();
    auto id = conform_sample_rate(session, base::is_valid_utf8(name) ? name : std::string("clip group"),
                                  std::move(entry.audio), base::to_utf8_lossy(entry.canonical.native()),
                                  tssn::SourceFormat::Wav);
    if (!id) return std::unexpected(CommandError::failed(id.error()));
    new_sources.push_back(*id);
  }
  std::map<std::uint64_t, std::uint64_t> source_of_key;
  for (const auto& [key, index] : file_of_key) source_of_key[key] = new_sources[index];
  auto group = tssn::allocate_id(session);
  if (!group) return std::unexpected(CommandError::failed(group.error()));
  const double ratio = static_cast<double>(session.sample_rate) / static_cast<double>(std::max<std::uint32_t>(file->sample_rate, 1));
  std::optional<std::size_t> base;
  if (target) {
    if (const std::size_t position = track_position(session, *target); position < session.tracks.size()) base = position;
  }

  std::vector<std::uint64_t> placed;
  for (std::size_t k = 0; k < file->lanes.size(); ++k) {
    std::vector<tssn::Clip>& lane = file->lanes[k];
    auto track = lane_track(session, base, k, lane, source_of_key);
    if (!track) return std::unexpected(CommandError::failed(track.error()));
    std::vector<tssn::Clip> prepared;
    for (tssn::Clip& clip : lane) {
      if (clip.content.kind == tssn::ClipContent::Kind::Video) continue;
      if (clip.content.kind == tssn::ClipContent::Kind::Audio) {
        const auto mapped = source_of_key.find(clip.content.source);
        if (mapped == source_of_key.end()) continue;
        clip.content.source = mapped->second;
        clip.content.offset = scaled(clip.content.offset, ratio);
      }
      auto id = tssn::allocate_id(session);
      if (!id) return std::unexpected(CommandError::failed(id.error()));
      clip.id = *id;
      clip.start = base::saturating_add(at, scaled(std::max<std::int64_t>(clip.start, 0), ratio));
      clip.length = scaled(clip.length, ratio);
      clip.fade_in.len = scaled(clip.fade_in.len, ratio);
      clip.fade_out.len = scaled(clip.fade_out.len, ratio);
      clip.sync_point = scaled(clip.sync_point, ratio);
      for (tssn::GainPoint& point : clip.gain_env) point.position = scaled(point.position, ratio);
      clip.group = *group;
      clip.auto_name.reset();
      tssn::sanitize_clip(clip);
      prepared.push_back(std::move(clip));
    }
    tssn::Track* destination = tssn::find_track(session.tracks, *track);
    if (destination == nullptr || destination->active_playlist >= destination->playlists.size()) continue;
    for (const tssn::Clip& clip : prepared)
      (void)clear_range(session, *track, clip.start, base::saturating_add(clip.start, clip.length), false, false);
    destination = tssn::find_track(session.tracks, *track);
    tssn::Playlist& playlist = destination->playlists[destination->active_playlist];
    for (tssn::Clip& clip : prepared) {
      placed.push_back(clip.id);
      playlist.clips.push_back(std::move(clip));
    }
    tssn::sort_playlist_clips(playlist);
  }
  return placed;
}

}  // namespace tessaphon::engine
