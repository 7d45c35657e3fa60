#include "tessaphon/engine/io/render/bounce_commands.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/file_failures.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/mix/processing_order.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBounceStems = "file.bounce_stems";

std::string_view stem_extension(audio::OutputFormat format) {
  switch (format) {
    case audio::OutputFormat::Aiff:
      return "aif";
    case audio::OutputFormat::Flac:
      return "flac";
    default:
      return "wav";
  }
}

bool makes_stem(const tssn::Track& track) {
  const bool sounding = track.kind == tssn::TrackKind::Audio || track.kind == tssn::TrackKind::Midi ||
                        track.kind == tssn::TrackKind::Instrument;
  return sounding && !track.inactive && !track.mixer.mute;
}

// An audio track that the solo silences and that feeds nothing ahead of its fader adds nothing
// to a stem: its clips are left out of the stem's copy so the render does not play them only to
// mute them. Its inserts stay, so the mix's latency and alignment are those of the full mix.
void leave_out_silenced_clips(tssn::Session& session) {
  for (auto& track : session.tracks) {
    if (track.kind != tssn::TrackKind::Audio || !mix::silenced_by_solo(session, track, true)) continue;
    const bool taps_before_fader = std::any_of(track.mixer.sends.begin(), track.mixer.sends.end(), [](const auto& send) {
      return send && send->target.kind != tssn::OutputTarget::Kind::None && send->pre_fader;
    });
    if (taps_before_fader) continue;
    for (auto& playlist : track.playlists) playlist.clips = tssn::ClipList{};
    // Without plug-ins it cannot add latency either, so it can sit the render out altogether.
    const bool plugins = track.instrument.has_value() ||
                         std::any_of(track.mixer.inserts.begin(), track.mixer.inserts.end(),
                                     [](const auto& insert) { return insert.has_value(); });
    if (!plugins) track.inactive = true;
  }
}

// Creates the folder with its missing parents once the write-access guard allows it.
std::expected<void, CommandError> create_stem_folder(const fs::path& folder) {
  if (auto allowed = check_file_write(folder); !allowed)
    return std::unexpected(CommandError::message(std::move(allowed.error())));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(CommandError::message(fmt::format("{}: {}", path_text_lossy(folder), errno_text(error.value()))));
  return {};
}

// "{name}.{ext}", or "{name} 2.{ext}", "{name} 3.{ext}" ... when an earlier stem of this call
// took the name.
std::string unused_stem_name(const std::string& name, std::string_view extension, std::set<std::string>& taken) {
  std::string candidate = fmt::format("{}.{}", name, extension);
  for (std::uint64_t n = 2; taken.contains(candidate); ++n) candidate = fmt::format("{} {}.{}", name, n, extension);
  taken.insert(candidate);
  return candidate;
}

}  // namespace

std::expected<Json, CommandError> handle_bounce_mix(Engine& engine, const Json& params) {
  auto job = parse_bounce_mix_args(engine, params);
  if (!job) return std::unexpected(job.error());
  const std::string path = path_text_lossy(job->target);
  const double seconds = static_cast<double>(std::max<std::int64_t>(base::saturating_sub(job->end, job->start), 0)) /
                         static_cast<double>(std::max<std::uint32_t>(job->session->sample_rate, 1));
  auto summary = run_bounce_to_end(std::move(*job));
  if (!summary) return std::unexpected(summary.error());
  Json result = Json::object();
  result["path"] = path;
  result["bytes"] = summary->bytes;
  result["seconds"] = json_number(seconds);
  result["peak_db"] = json_number(summary->peak_db);
  result["lufs"] = json_number(summary->lufs);
  result["true_peak_db"] = json_number(summary->true_peak_db);
  return result;
}

std::expected<std::vector<fs::path>, CommandError> bounce_stems(const Engine& engine, const fs::path& folder,
                                                                std::int64_t start, std::int64_t end,
                                                                const BounceOptions& options, bool fold_down) {
  const tssn::Session& session = engine.session();
  if (auto allowed = check_bounce_length(kBounceStems, session.sample_rate, start, end); !allowed)
    return std::unexpected(allowed.error());
  if (auto created = create_stem_folder(folder); !created) return std::unexpected(created.error());
  const std::string_view extension = stem_extension(options.format);
  const std::string session_stem = sanitize_file_stem(session.name);

  std::vector<std::uint64_t> stems;
  for (const auto& track : session.tracks)
    if (makes_stem(track)) stems.push_back(track.id);
  std::set<std::string> taken;
  std::vector<fs::path> files;
  for (const std::uint64_t id : stems) {
    auto soloed = std::make_shared<tssn::Session>(session);
    std::string track_name;
    for (auto& track : soloed->tracks) {
      track.mixer.solo = track.id == id;
      if (track.id == id) track_name = track.name;
    }
    leave_out_silenced_clips(*soloed);
    const std::string name =
        unused_stem_name(fmt::format("{} - {}", session_stem, sanitize_file_stem(track_name)), extension, taken);
    const fs::path path = folder / name;
    auto job = bounce_mix(std::move(soloed), path, start, end, options, BounceSource::main(), false, fold_down);
    if (!job) return std::unexpected(job.error());
    job->measure_loudness = false;  // a stem reports no figures
    auto done = run_bounce_to_end(std::move(*job));
    if (!done) return std::unexpected(done.error());
    files.push_back(path);
  }
  return files;
}

std::expected<Json, CommandError> handle_bounce_stems(Engine& engine, const Json& params) {
  const auto dir = param_str(params, "dir");
  if (!dir) return std::unexpected(CommandError::bad_parameters(std::string(kBounceStems), "`dir` required"));
  const auto resolved = resolve_range(engine, kBounceStems, params);
  if (!resolved) return std::unexpected(resolved.error());
  const tssn::Range range = bounce_range(engine.session(), *resolved);
  BounceOptions options;
  if (const Json* format = param_get(params, "format"); format != nullptr) {
    if (!format->is_string())
      return std::unexpected(CommandError::bad_parameters(std::string(kBounceStems), "`format` must be a string"));
    const auto parsed = parse_bounce_format(kBounceStems, format->get_ref<const std::string&>());
    if (!parsed) return std::unexpected(parsed.error());
    options.format = *parsed;
  }
  options.bit_depth = parse_bounce_bit_depth(params);
  const auto fold_down = parse_fold_down(kBounceStems, params);
  if (!fold_down) return std::unexpected(fold_down.error());
  options.dither = param_bool_or(params, "dither", true);

  auto files = bounce_stems(engine, fs::path(std::string(*dir)), range.start, range.end, options, *fold_down);
  if (!files) return std::unexpected(files.error());
  Json list = Json::array();
  for (const auto& file : *files) list.push_back(path_text_lossy(file));
  Json result = Json::object();
  result["files"] = std::move(list);
  return result;
}

}  // namespace tessaphon::engine
