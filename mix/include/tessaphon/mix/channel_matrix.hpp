#pragma once
// Conversion between channel layouts: a 16 × 16 gain table from source to destination channels,
// built for a source layout, a destination layout and the source's pan positions, and the kernels
// that mix through such a table. Pure functions; nothing allocates.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::mix {

inline constexpr std::size_t kMatrixSize = 16;
inline constexpr float kSqrtHalf = 0.70710677f;

// Row = source channel, column = destination channel.
struct ChannelMatrix {
  std::array<std::array<float, kMatrixSize>, kMatrixSize> gains{};
  float at(std::size_t row, std::size_t column) const { return gains[row][column]; }
};

struct PanInput {
  float first = 0.0f;   // a mono source, or the first channel of a stereo source; -1 left .. 1 right
  float second = 0.0f;  // the second channel of a stereo source
  std::optional<tssn::SurroundPan> surround;
};

// The direction and stereo fold-down of one speaker of a fixed layout.
struct SpeakerRole {
  float azimuth = 0.0f;  // degrees, negative to the left
  float elevation = 0.0f;
  bool lfe = false;
  float fold_left = 0.0f;
  float fold_right = 0.0f;
};
inline constexpr std::uint8_t kLfeRole = 3;
const SpeakerRole& speaker_role(std::uint8_t role);
// The role of every channel of a fixed layout, in channel order; empty for Ambisonics.
std::span<const std::uint8_t> layout_roles(tssn::ChannelVariant variant);

// The sine/cosine pan law with -3 dB at the centre; the edges give exactly 1 and 0.
struct PanGains {
  float left = 0.0f;
  float right = 0.0f;
};
PanGains mono_pan_gains(float pan);
// One channel of a stereo source placed by balance.
PanGains balance_gains(float pan);
// The level of a centred mono source on each side of a stereo pair (-3 dB).
float mono_centre_gain();

ChannelMatrix identity_matrix(std::uint64_t channels);

ChannelMatrix build_channel_matrix(tssn::ChannelFormat source, std::uint64_t source_channels,
                                   tssn::ChannelFormat destination, std::uint64_t destination_channels,
                                   const PanInput& pan);

// Adds source samples [start, end) through the matrix times `gain` into the destination.
void mix_through_matrix(std::span<const std::vector<float>> source, std::uint64_t start, std::uint64_t end,
                        std::span<std::vector<float>> destination, float gain, const ChannelMatrix& matrix);

// A per-sample reader of an automation lane whose search only moves forward.
struct LaneCursor {
  const std::vector<tssn::AutomationPoint>* points = nullptr;  // none: no lane
  std::size_t index = 0;
  bool stepped = false;
  float value_at(std::int64_t t);
};
// A cursor over the lane, placed at the first point after `from`.
LaneCursor lane_cursor(const tssn::AutomationLane& lane, std::int64_t from);

// As mix_through_matrix over [0, frames), skipping samples where the mute lane reads 0.5 or more
// at (position - offset) + i.
void mix_through_matrix_gated(std::span<const std::vector<float>> source, std::uint64_t frames,
                              std::span<std::vector<float>> destination, const ChannelMatrix& matrix, float gain,
                              std::int64_t position, std::int64_t offset, LaneCursor& mute);

// A mono buffer panned per sample by a lane into one or two destinations.
void pan_mono_to_stereo(std::span<const float> source, std::uint64_t frames, std::span<std::vector<float>> destination,
                        float gain, std::int64_t position, std::int64_t offset, LaneCursor& pan,
                        LaneCursor* mute);

}  // namespace tessaphon::mix
