#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/audio/encode_audio_file.hpp"
#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/file/file_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/render/export_file.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/midi_files.hpp"
#include "tessaphon/engine/io/session_save.hpp"
#include "tessaphon/engine/io/session_text_export.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

// At most this many samples over all channels of one exported clip are held in memory.
constexpr std::uint64_t kClipExportSampleLimit = std::uint64_t{1} << 29;
constexpr std::uint64_t kLastClipFileNumber = 10000;

// The tracks named by `tracks` or `track`; none when neither is given.
std::expected<std::optional<std::vector<std::uint64_t>>, CommandError> named_tracks(const Engine& engine,
                                                                                    std::string_view command,
                                                                                    const Json& params) {
  if (param_get(params, "tracks") == nullptr && param_get(params, "track") == nullptr) return std::nullopt;
  auto tracks = tracks_from_params(engine, command, params);
  if (!tracks) return std::unexpected(tracks.error());
  return std::optional<std::vector<std::uint64_t>>(std::move(*tracks));
}

// A clip on the active playlist of some track, with that track.
struct ClipOnTrack {
  const tssn::Track* track = nullptr;
  const tssn::Clip* clip = nullptr;
};

std::optional<ClipOnTrack> find_active(const tssn::Session& session, std::uint64_t id) {
  for (const tssn::Track& track : session.tracks) {
    if (track.active_playlist >= track.playlists.size()) continue;
    for (const tssn::Clip& clip : track.playlists[track.active_playlist].clips)
      if (clip.id == id) return ClipOnTrack{&track, &clip};
  }
  return std::nullopt;
}

std::uint64_t channel_count(const tssn::Track& track) { return std::max<std::uint64_t>(tssn::channel_count(track.format), 1); }

// Names the next file of `stem` in the call's sequence: "{stem}.wav", then "{stem}-{n}.wav".
class ClipFileNames {
 public:
  explicit ClipFileNames(fs::path folder) : folder_(std::move(folder)) {}

  std::expected<fs::path, CommandError> next(const std::string& stem) {
    std::uint64_t& n = numbers_.try_emplace(stem, 1).first->second;
    fs::path candidate = folder_ / (n < 2 ? stem + ".wav" : fmt::format("{}-{}.wav", stem, n));
    std::error_code error;
    while (fs::exists(candidate, error) || reserved_.contains(candidate.native())) {
      if (++n > kLastClipFileNumber)
        return std::unexpected(
            CommandError::failed(fmt::format("{}: too many files named {}", folder_.native(), stem)));
      candidate = folder_ / fmt::format("{}-{}.wav", stem, n);
    }
    n += 1;
    reserved_.insert(candidate.native());
    return candidate;
  }

 private:
  fs::path folder_;
  std::map<std::string, std::uint64_t> numbers_;
  std::set<std::string> reserved_;
};

std::expected<void, CommandError> write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes,
                                                 bool& exists) {
  auto file = open_granted_file(path.native(), FileAccess::Write, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (!file) {
    if (!file.error().refusal.empty()) return std::unexpected(CommandError::failed(file.error().refusal));
    exists = file.error().error == EEXIST;
    return std::unexpected(CommandError::failed(fmt::format("{}: {}", path.native(), errno_text(file.error().error))));
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file->fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return std::unexpected(CommandError::failed(
          fmt::format("{}: {}", path.native(), n == 0 ? std::string("failed to write whole buffer") : errno_text(errno))));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<std::uint64_t, CommandError> export_clips_to_folder(const Engine& engine,
                                                                  const std::vector<std::uint64_t>& ids,
                                                                  const fs::path& folder) {
  if (auto made = create_folder_guarded(folder); !made) return std::unexpected(made.error());
  const tssn::Session& session = engine.session();
  ClipFileNames names(folder);
  std::uint64_t written = 0;
  for (const std::uint64_t id : ids) {
    const auto found = find_active(session, id);
    if (!found) continue;
    const std::int64_t start = found->clip->start;
    const auto rendered =
        mix::render_track_offline(session, found->track->id, start, base::saturating_add(start, found->clip->length));
    audio::EncodeOptions settings;
    settings.bit_depth = audio::BitDepth::Int24;
    const auto bytes = audio::encode_audio_file(audio::AudioBuffer{rendered, session.sample_rate}, settings);
    if (!bytes) return std::unexpected(CommandError::failed(audio::fmt_audio_error(bytes.error())));
    const std::string stem = sanitize_file_stem(found->clip->name);
    for (;;) {
      auto path = names.next(stem);
      if (!path) return std::unexpected(path.error());
      if (auto allowed = check_file_write(*path); !allowed) return std::unexpected(CommandError::failed(allowed.error()));
      bool exists = false;
      if (auto done = write_new_file(*path, *bytes, exists); !done) {
        if (exists) continue;
        return std::unexpected(done.error());
      }
      ++written;
      break;
    }
  }
  return written;
}

}  // namespace

std::expected<Json, CommandError> file_export_midi_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.export_midi";
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`path` required"));
  auto tracks = named_tracks(engine, kCommand, params);
  if (!tracks) return std::unexpected(tracks.error());
  auto bytes = export_midi_file(engine.session(), *tracks);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (auto written = write_export_file(*path, view); !written) return std::unexpected(written.error());
  Json answer = Json::object();
  add_field(answer, "path", *path);
  add_field(answer, "bytes", static_cast<std::uint64_t>(bytes->size()));
  return answer;
}

std::expected<Json, CommandError> file_export_session_text_command(Engine& engine, const Json& params) {
  const std::string text = export_session_text(engine.session());
  if (const auto path = param_str(params, "path")) {
    if (auto confirmed = confirm_overwrite(engine, "file.export_session_text", fs::path(*path), params); !confirmed)
      return std::unexpected(confirmed.error());
    if (auto written = write_export_file(*path, text); !written) return std::unexpected(written.error());
  }
  Json answer = Json::object();
  add_field(answer, "text", text);
  return answer;
}

std::expected<Json, CommandError> file_export_clips_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.export_clips";
  const auto dir = param_str(params, "dir");
  if (!dir) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`dir` required"));
  const std::vector<std::uint64_t> ids = resolve_clips(engine, params);
  if (ids.empty()) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "no clips selected"));
  const tssn::Session& session = engine.session();
  for (const std::uint64_t id : ids) {
    const auto found = find_active(session, id);
    if (!found) continue;
    const std::uint64_t longest = kClipExportSampleLimit / channel_count(*found->track);
    if (found->clip->length > 0 && static_cast<std::uint64_t>(found->clip->length) > longest) {
      const double seconds = session.sample_rate == 0 ? 0.0 : static_cast<double>(longest) / session.sample_rate;
      return std::unexpected(CommandError::bad_parameters(
          std::string(kCommand), fmt::format("`{}` is too long to export (at most {:.0f} s)", found->clip->name, seconds)));
    }
  }
  auto written = export_clips_to_folder(engine, ids, fs::path(*dir));
  if (!written) return std::unexpected(written.error());
  Json answer = Json::object();
  add_field(answer, "written", *written);
  add_field(answer, "dir", *dir);
  return answer;
}

std::expected<Json, CommandError> file_export_selected_tracks_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.export_selected_tracks_as_session";
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`path` required"));
  const fs::path target = with_session_extension(fs::path(*path));
  if (auto confirmed = confirm_overwrite(engine, kCommand, target, params); !confirmed)
    return std::unexpected(confirmed.error());
  auto tracks = resolve_tracks(engine, kCommand, params);
  if (!tracks) return std::unexpected(tracks.error());
  tssn::Session copy = engine.session();
  tssn::TrackList kept;
  for (const tssn::Track& track : copy.tracks) {
    if (track.kind == tssn::TrackKind::Master || std::find(tracks->begin(), tracks->end(), track.id) != tracks->end())
      kept.push_back(track);
  }
  copy.tracks = std::move(kept);
  Engine scratch = engine_new(std::move(copy));
  if (auto saved = save_engine_session(scratch, fs::path(*path)); !saved) return std::unexpected(saved.error());
  Json answer = Json::object();
  add_field(answer, "path", *path);
  return answer;
}

}  // namespace tessaphon::engine
