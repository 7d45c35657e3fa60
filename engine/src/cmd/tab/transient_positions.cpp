#include "tessaphon/engine/cmd/tab/transient_positions.hpp"

#include <algorithm>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/dsp/offline/transients.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

std::pair<std::int64_t, std::int64_t> clamp_range_to_track(const tssn::Session& session, std::uint64_t track,
                                                           std::int64_t start, std::int64_t end) {
  const tssn::Track* found = tssn::find_track(session.tracks, track);
  if (found == nullptr) return {start, start};
  std::int64_t content_end = 0;
  for (const auto& clip : active_clips(*found)) content_end = std::max(content_end, clip_end(clip));
  const std::int64_t limit = base::saturating_add(content_end, static_cast<std::int64_t>(session.sample_rate));
  const std::int64_t clamped_start = std::min(std::max<std::int64_t>(start, 0), limit);
  const std::int64_t clamped_end = std::max(std::min(end, limit), clamped_start);
  return {clamped_start, clamped_end};
}

std::vector<std::int64_t> transient_positions(const tssn::Session& session, std::uint64_t track, std::int64_t start,
                                              std::int64_t end, float sensitivity) {
  if (start >= end) {
    const std::int64_t content = tssn::session_content_end(session);
    start = std::min<std::int64_t>(content, 0);
    end = std::max<std::int64_t>(content, 0);
  }
  std::tie(start, end) = clamp_range_to_track(session, track, start, end);
  const tssn::Track* found = tssn::find_track(session.tracks, track);
  if (found == nullptr || end <= start) return {};
  // The render is held whole; a range beyond its sample cap is not analysed rather than cut short.
  const auto channels = std::max<std::uint64_t>(mix::track_render_channels(*found), 1);
  if (static_cast<std::uint64_t>(end - start) > mix::kMaxRenderSamples / channels) return {};
  const auto audio = mix::render_track_offline(session, track, start, end);
  std::vector<std::int64_t> positions;
  for (const auto at : dsp::detect_transients(audio, static_cast<float>(session.sample_rate), sensitivity)) {
    positions.push_back(base::saturating_add(start, static_cast<std::int64_t>(at)));
  }
  return positions;
}

}  // namespace tessaphon::engine
