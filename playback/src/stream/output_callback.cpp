#include "tessaphon/playback/output_callback.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::playback {

namespace {

constexpr std::string_view kStreamTarget = "tessaphon_playback::stream";

template <typename Sample, typename Convert>
void output_callback(OutputCallback& cb, std::span<Sample> buffer, Convert convert) {
  base::set_audio_thread(true);
  const auto t0 = std::chrono::steady_clock::now();
  for (std::size_t start = 0; start < buffer.size(); start += cb.chunk_samples) {
    const std::size_t n = std::min<std::size_t>(cb.chunk_samples, buffer.size() - start);
    if (n > cb.scratch.size()) return;
    const std::span<float> piece(cb.scratch.data(), n);
    render_or_silence(*cb.health, *cb.transport, piece, cb.render, cb.channels);
    for (std::size_t i = 0; i < n; ++i) buffer[start + i] = convert(piece[i]);
    if (cb.chunk_samples == 0) break;
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double elapsed = t1 < t0 ? 0.0 : std::chrono::duration<double>(t1 - t0).count();
  count_callback(cb, buffer.size(), elapsed);
}

}  // namespace

OutputCallback new_output_callback(RenderState render, std::shared_ptr<SharedTransport> transport,
                                   std::uint64_t channels, double device_rate) {
  OutputCallback cb{.render = std::move(render),
                    .scratch = {},
                    .health = std::make_shared<AudioHealth>(),
                    .transport = std::move(transport),
                    .chunk_samples = std::max<std::uint64_t>(channels, 1) * kPieceFrames,
                    .channels = channels,
                    .channels_nonzero = std::max<std::uint64_t>(channels, 1),
                    .device_rate = device_rate};
  cb.scratch.assign(cb.chunk_samples, 0.0f);
  return cb;
}

void render_or_silence(AudioHealth& health, SharedTransport& transport, std::span<float> buffer, RenderState& render,
                       std::uint64_t channels) {
  health.renders.fetch_add(1, std::memory_order_relaxed);
  if (!health.render_failed.load(std::memory_order_relaxed)) {
    try {
      render_audio_buffer(render, buffer, channels);
      return;
    } catch (...) {
      health.render_failed.store(true, std::memory_order_release);
    }
  }
  transport.playing.store(false, std::memory_order_relaxed);
  std::fill(buffer.begin(), buffer.end(), 0.0f);
}

std::int32_t to_i32_sample(float sample) {
  if (std::isnan(sample)) return 0;
  const float scaled = sample * 2147483648.0f;
  if (scaled >= 2147483648.0f) return 2147483647;
  if (scaled <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(scaled);
}

std::int16_t to_i16_sample(float sample) {
  if (std::isnan(sample)) return 0;
  return static_cast<std::int16_t>(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f));
}

void count_callback(OutputCallback& cb, std::size_t samples, double elapsed_seconds) {
  AudioHealth& health = *cb.health;
  health.callbacks.fetch_add(1, std::memory_order_relaxed);
  if (samples < cb.channels_nonzero || !(cb.device_rate > 0.0)) return;
  const double frames = static_cast<double>(samples / cb.channels_nonzero);
  const double load = elapsed_seconds * cb.device_rate / frames;
  if (load > 1.0) health.late_callbacks.fetch_add(1, std::memory_order_relaxed);
  const double permille = std::clamp(load * 1000.0, 0.0, 4294967295.0);
  const auto value = static_cast<std::uint32_t>(permille);
  std::uint32_t seen = health.worst_load.load(std::memory_order_relaxed);
  while (!health.worst_load.compare_exchange_weak(seen, std::max(seen, value), std::memory_order_acq_rel)) {
  }
}

void output_callback_f32(OutputCallback& cb, std::span<float> buffer) {
  output_callback(cb, buffer, [](float v) { return v; });
}
void output_callback_i32(OutputCallback& cb, std::span<std::int32_t> buffer) {
  output_callback(cb, buffer, to_i32_sample);
}
void output_callback_i16(OutputCallback& cb, std::span<std::int16_t> buffer) {
  output_callback(cb, buffer, to_i16_sample);
}

void output_error_callback(AudioHealth& health, const audio_io::StreamError& error) {
  base::set_audio_thread(true);
  switch (error.kind) {
    case audio_io::StreamErrorKind::DeviceNotAvailable:
    case audio_io::StreamErrorKind::StreamInvalidated: health.stream_lost.store(true); break;
    case audio_io::StreamErrorKind::BufferUnderrun: health.xruns.fetch_add(1); break;
    case audio_io::StreamErrorKind::Other: break;
  }
  log::warn(kStreamTarget, "audio stream error: {}", error.text);
}

}  // namespace tessaphon::playback
