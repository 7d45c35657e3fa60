#include "tessaphon/engine/cmd/tab/transient_detection.hpp"

#include "tessaphon/dsp/offline/transients.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

std::vector<std::int64_t> detect_track_transients(const tssn::Session& session, std::uint64_t track,
                                                  std::int64_t start, std::int64_t end, float sensitivity) {
  if (end <= start) {
    start = 0;
    end = tssn::session_content_end(session);
  }
  const tssn::Track* found = session.tracks.find_if([&](const tssn::Track& t) { return t.id == track; });
  if (found == nullptr || end <= start) return {};
  // The render is held whole; a range beyond its sample cap is not analysed rather than cut short.
  const auto channels = std::max<std::uint64_t>(mix::track_render_channels(*found), 1);
  if (static_cast<std::uint64_t>(end - start) > mix::kMaxRenderSamples / channels) return {};
  const auto audio = mix::render_track_offline(session, track, start, end);
  std::vector<std::int64_t> positions;
  for (const auto at : dsp::detect_transients(audio, static_cast<float>(session.sample_rate), sensitivity)) {
    positions.push_back(start + static_cast<std::int64_t>(at));
  }
  return positions;
}

}  // namespace tessaphon::engine
