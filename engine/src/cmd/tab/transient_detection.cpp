#include "tessaphon/engine/cmd/tab/transient_detection.hpp"

namespace tessaphon::engine {

std::vector<std::int64_t> detect_track_transients(const tssn::Session&, std::uint64_t, std::int64_t,
                                                  std::int64_t, float) {
  return {};
}

}  // namespace tessaphon::engine
