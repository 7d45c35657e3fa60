#include "tessaphon/playback/output_device.hpp"

#include <fmt/core.h>

#include "tessaphon/log/log.hpp"
#include "tessaphon/playback/devices.hpp"
#include "tessaphon/playback/output_callback.hpp"

namespace tessaphon::playback {

namespace {
constexpr std::string_view kStreamTarget = "tessaphon_playback::stream";
}

std::expected<OutputFormatChoice, std::string> choose_output_format(
    std::span<const audio_io::ConfigRange> ranges,
    const std::expected<audio_io::DefaultConfig, std::string>& default_config, std::uint32_t rate,
    std::uint16_t channels, std::optional<std::uint32_t> stored_rate) {
  const std::uint16_t ceiling = channels >= 3 ? channels : 2;
  std::vector<std::uint32_t> rates;
  if (stored_rate) rates.push_back(*stored_rate);
  rates.push_back(rate);
  for (std::uint32_t r : rates) {
    const audio_io::ConfigRange* kept = nullptr;
    for (const audio_io::ConfigRange& range : ranges) {
      const auto rank = usable_format_rank(range.format);
      if (!rank || range.min_rate > r || r > range.max_rate || range.channels < 2 || range.channels > ceiling) continue;
      if (!kept) {
        kept = &range;
        continue;
      }
      const int kept_rank = *usable_format_rank(kept->format);
      if (*rank < kept_rank || (*rank == kept_rank && range.channels > kept->channels)) kept = &range;
    }
    if (kept) return OutputFormatChoice{r, kept->channels, kept->format, kept->buffer};
  }
  if (!default_config) return std::unexpected(default_config.error());
  const audio_io::DefaultConfig& def = *default_config;
  if (usable_format_rank(def.format)) return OutputFormatChoice{def.sample_rate, def.channels, def.format, def.buffer};
  auto chosen = choose_stream_config(ranges, def.sample_rate, def.channels);
  if (!chosen) chosen = choose_stream_config(ranges, rate, ceiling);
  if (!chosen)
    return std::unexpected(fmt::format("unsupported device sample format {}", audio_io::sample_format_name(def.format)));
  return OutputFormatChoice{chosen->sample_rate, chosen->channels, chosen->format, chosen->buffer};
}

std::expected<OutputDeviceChoice, std::string> open_output_device(std::uint32_t rate, std::uint16_t channels,
                                                                  const AudioConfig& config) {
  const audio_io::Host host = audio_host_for(config);
  std::optional<audio_io::Device> device = find_audio_device(host, config.output, true);
  if (!device) return std::unexpected(std::string("no output device"));
  const std::vector<audio_io::ConfigRange> ranges =
      audio_io::supported_configs(*device, true).value_or(std::vector<audio_io::ConfigRange>{});
  const auto format = choose_output_format(ranges, audio_io::default_config(*device, true), rate, channels,
                                           config.sample_rate);
  if (!format) return std::unexpected(format.error());
  OutputDeviceChoice choice{.device = *device,
                            .name = audio_device_name(*device).value_or("Audio device"),
                            .fixed_buffer = false,
                            .requested_frames = config.buffer_size.value_or(0),
                            .sample_rate = format->sample_rate,
                            .channels = format->channels,
                            .format = format->format,
                            .range = format->range};
  choice.fixed_buffer = config.buffer_size && buffer_request_fits(format->range, *config.buffer_size);
  return choice;
}

std::optional<StreamOpened> build_output_stream(std::vector<audio_io::StreamConfig> candidates,
                                                const std::shared_ptr<SharedTransport>& transport,
                                                const SessionSnapshot& session, audio_io::SampleFormat format,
                                                const audio_io::Device& device) {
  const audio_io::SampleFormat stream_format =
      format == audio_io::SampleFormat::I16 || format == audio_io::SampleFormat::I32 ? format
                                                                                     : audio_io::SampleFormat::F32;
  for (const audio_io::StreamConfig& candidate : candidates) {
    auto [engine_tx, engine_rx] = make_channel<EngineMessage>();
    auto [retired_tx, retired_rx] = make_channel<RetiredPieces>();
    RenderState render = new_render_state(std::move(engine_rx), std::move(retired_tx), transport, session,
                                          static_cast<double>(candidate.sample_rate));
    auto cb = std::make_shared<OutputCallback>(
        new_output_callback(std::move(render), transport, candidate.channels, candidate.sample_rate));
    std::shared_ptr<AudioHealth> health = cb->health;
    audio_io::DataCallback data;
    switch (stream_format) {
      case audio_io::SampleFormat::I16:
        data = [cb](void* s, std::size_t n) { output_callback_i16(*cb, {static_cast<std::int16_t*>(s), n}); };
        break;
      case audio_io::SampleFormat::I32:
        data = [cb](void* s, std::size_t n) { output_callback_i32(*cb, {static_cast<std::int32_t*>(s), n}); };
        break;
      default: data = [cb](void* s, std::size_t n) { output_callback_f32(*cb, {static_cast<float*>(s), n}); };
    }
    auto stream = audio_io::build_stream(device, true, candidate, stream_format, std::move(data),
                                         [health](const audio_io::StreamError& e) { output_error_callback(*health, e); });
    if (!stream) {
      log::warn(kStreamTarget, "cannot open audio stream ({}): {}", audio_io::debug_text(candidate), stream.error());
      continue;
    }
    if (auto started = (*stream)->start(); !started) {
      log::warn(kStreamTarget, "audio stream failed to start: {}", started.error());
      continue;
    }
    return StreamOpened{candidate, std::move(engine_tx), std::move(retired_rx), std::move(*stream), std::move(health)};
  }
  return std::nullopt;
}

}  // namespace tessaphon::playback
