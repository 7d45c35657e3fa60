#include "tessaphon/engine/cmd/strip_silence/strip_silence_scan.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/dsp/offline/silence.hpp"
#include "tessaphon/engine/cmd/clip_more/clip_effects_commands.hpp"
#include "tessaphon/engine/cmd/tab/transient_positions.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kStripCommand = "edit.strip_silence";
constexpr std::string_view kPreviewCommand = "edit.strip_silence_preview";
constexpr std::int64_t kPlainPieceFrames = 16384;

// The parts of [start, end) covered by the track's unmuted audio clips, merged and ascending.
std::vector<tssn::Range> audible_spans(const tssn::Track& track, std::int64_t start, std::int64_t end) {
  std::vector<tssn::Range> spans;
  for (const auto& clip : active_clips(track)) {
    if (clip.muted || clip.content.kind != tssn::ClipContent::Kind::Audio) continue;
    const tssn::Range span{std::max(clip.start, start), std::min(clip_end(clip), end)};
    if (span.start < span.end) spans.push_back(span);
  }
  std::ranges::sort(spans, {}, &tssn::Range::start);
  std::vector<tssn::Range> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

std::uint64_t gap_frames(std::int64_t from, std::int64_t to) {
  return to > from ? static_cast<std::uint64_t>(base::saturating_sub(to, from)) : 0;
}

void skip_silence(dsp::SilenceScanner& scanner, std::uint64_t frames) {
  const std::uint64_t room = UINT64_MAX - scanner.position;
  scanner.position += std::min(frames, room);
}

}  // namespace

std::expected<StripSilenceScan, CommandError> prepare_strip_silence_scan(const Engine& engine, const Json& args) {
  auto settings = read_strip_silence_args(engine, kPreviewCommand, args);
  if (!settings) return std::unexpected(settings.error());
  StripSilenceScan scan;
  scan.settings = std::move(*settings);
  scan.session = engine.shared_session();
  return scan;
}

std::optional<CommandError> scan_length_refusal(const tssn::Session& session, std::uint64_t track_id,
                                                std::int64_t start, std::int64_t end) {
  const tssn::Track* track = tssn::find_track(session.tracks, track_id);
  if (track == nullptr) return std::nullopt;
  std::uint64_t covered = 0;
  for (const auto& span : audible_spans(*track, start, end)) covered += gap_frames(span.start, span.end);
  const auto one_day = static_cast<std::uint64_t>(base::round_to_i64(static_cast<double>(session.sample_rate) * 86400.0));
  if (covered <= one_day) return std::nullopt;
  return CommandError::bad_parameters(std::string(kStripCommand),
                                      fmt::format("`{}` has more than a day of clips to scan", track->name));
}

std::expected<std::vector<tssn::Range>, CommandError> scan_track_regions(
    const tssn::Session& session, std::uint64_t track_id, std::int64_t start, std::int64_t end,
    std::int64_t min_length, float threshold_db, std::int64_t pad_before, std::int64_t pad_after,
    const std::atomic<bool>& stop) {
  const tssn::Track* track = tssn::find_track(session.tracks, track_id);
  if (track == nullptr) return std::vector<tssn::Range>{};
  if (auto refusal = scan_length_refusal(session, track_id, start, end)) return std::unexpected(std::move(*refusal));
  const auto spans = audible_spans(*track, start, end);
  const std::uint64_t channels = std::max<std::uint64_t>(tssn::channel_count(track->format), 1);
  const auto chunk = static_cast<std::int64_t>(std::max<std::uint64_t>(kStripSilenceChunkSamples / channels, 1));
  const bool plain = std::ranges::none_of(active_clips(*track), [&](const tssn::Clip& clip) {
    const auto prefix = clip_effects_prefix(clip.id);
    const auto found = session.edit.values.lower_bound(prefix);
    return found != session.edit.values.end() && found->first.starts_with(prefix);
  });
  const std::int64_t step = plain ? std::min<std::int64_t>(chunk, kPlainPieceFrames) : chunk;
  auto scanner = dsp::new_silence_scanner(threshold_db, std::max<std::int64_t>(min_length, 0));
  std::int64_t scanned_to = start;
  for (const auto& span : spans) {
    // Time between clips is silence by definition: counted, never rendered.
    skip_silence(scanner, gap_frames(scanned_to, span.start));
    for (std::int64_t at = span.start; at < span.end;) {
      if (stop.load(std::memory_order_relaxed)) {
        return std::unexpected(CommandError::not_available(std::string(kPreviewCommand), "the scan was stopped"));
      }
      const std::int64_t chunk_end = span.end - at > chunk ? at + chunk : span.end;
      // Clips without clip effects render the same in any pieces, and small pieces stay in the
      // cache and reuse their memory; effects carry state, so their chunk renders whole.
      while (at < chunk_end) {
        const std::int64_t to = chunk_end - at > step ? at + step : chunk_end;
        const auto audio = mix::render_track_offline(session, track_id, at, to);
        scan_silence_chunk(scanner, audio);
        // A render shorter than asked (none should be) still counts its whole piece of time.
        std::uint64_t longest = 0;
        for (const auto& channel : audio) longest = std::max<std::uint64_t>(longest, channel.size());
        skip_silence(scanner, gap_frames(at, to) - std::min(longest, gap_frames(at, to)));
        at = to;
      }
    }
    scanned_to = span.end;
  }
  skip_silence(scanner, gap_frames(scanned_to, end));
  std::vector<tssn::Range> regions;
  for (const auto& [from, to] :
       dsp::finish_silence_scan(std::move(scanner), std::max<std::int64_t>(pad_before, 0),
                                std::max<std::int64_t>(pad_after, 0))) {
    regions.push_back({base::saturating_add(start, static_cast<std::int64_t>(std::min<std::uint64_t>(from, INT64_MAX))),
                       base::saturating_add(start, static_cast<std::int64_t>(std::min<std::uint64_t>(to, INT64_MAX)))});
  }
  return regions;
}

std::expected<std::vector<tssn::Range>, CommandError> strip_silence_preview_track(
    const tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
    const StripSilenceSettings& settings, const std::atomic<bool>& stop) {
  const auto [from, to] = clamp_range_to_track(session, track, start, end);
  return scan_track_regions(session, track, from, to, settings.min_length, settings.threshold_db,
                            settings.pad_before, settings.pad_after, stop);
}

std::expected<std::vector<KeptRanges>, CommandError> run_strip_silence_scan(const StripSilenceScan& scan) {
  std::vector<KeptRanges> kept;
  for (const auto track : scan.settings.tracks) {
    auto regions = strip_silence_preview_track(*scan.session, track, scan.settings.start, scan.settings.end,
                                               scan.settings, *scan.stop);
    if (!regions) return std::unexpected(regions.error());
    kept.push_back({track, std::move(*regions)});
  }
  return kept;
}

}  // namespace tessaphon::engine
