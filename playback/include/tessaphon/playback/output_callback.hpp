#pragma once
// The output stream's data callbacks for its three sample formats, the guard every render runs
// through, and the stream's error callback.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/playback/output_status.hpp"
#include "tessaphon/playback/render_cycle.hpp"

namespace tessaphon::playback {

inline constexpr std::uint64_t kPieceFrames = 8192;

// Owned by the stream's data callback, its only user.
struct OutputCallback {
  RenderState render;
  std::vector<float> scratch;  // one piece, interleaved
  std::shared_ptr<AudioHealth> health;
  std::shared_ptr<SharedTransport> transport;
  std::uint64_t chunk_samples = 0;
  std::uint64_t channels = 0;
  std::uint64_t channels_nonzero = 1;
  double device_rate = 0.0;
};

OutputCallback new_output_callback(RenderState render, std::shared_ptr<SharedTransport> transport,
                                   std::uint64_t channels, double device_rate);

// Renders one piece, or silence once a render has failed; an exception of the render cycle is
// caught here, never reaching the device layer.
void render_or_silence(AudioHealth& health, SharedTransport& transport, std::span<float> buffer, RenderState& render,
                       std::uint64_t channels);

void output_callback_f32(OutputCallback& cb, std::span<float> buffer);
void output_callback_i32(OutputCallback& cb, std::span<std::int32_t> buffer);
void output_callback_i16(OutputCallback& cb, std::span<std::int16_t> buffer);
void output_error_callback(AudioHealth& health, const audio_io::StreamError& error);

// The integer conversions: scaled, truncated toward zero, saturated; not-a-number gives 0.
std::int32_t to_i32_sample(float sample);
std::int16_t to_i16_sample(float sample);

// Counts one completed callback and its load: `elapsed_seconds` of rendering for `samples`.
void count_callback(OutputCallback& cb, std::size_t samples, double elapsed_seconds);

}  // namespace tessaphon::playback
