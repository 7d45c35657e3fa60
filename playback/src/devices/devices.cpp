#include "tessaphon/playback/devices.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/core.h>

#include "tessaphon/log/log.hpp"

namespace tessaphon::playback {

namespace {
constexpr std::string_view kDevicesTarget = "tessaphon_playback::devices";

bool names_alsa(std::string_view text) {
  if (text.size() != 4) return false;
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered == "alsa";
}
}  // namespace

audio_io::Host audio_host_for(const AudioConfig& config) {
  if (config.system && names_alsa(*config.system)) {
    if (auto host = audio_io::open_alsa_host()) return *host;
  }
  if (config.system)
    log::warn(kDevicesTarget, "audio system `{}` is not available; using the default", *config.system);
  return audio_io::open_default_host();
}

std::optional<audio_io::Device> find_audio_device_in(const std::optional<std::vector<audio_io::Device>>& devices,
                                                     std::optional<audio_io::Device> fallback,
                                                     const std::optional<std::string>& name, bool output) {
  if (name) {
    if (devices) {
      for (const audio_io::Device& device : *devices) {
        if (output ? !device.can_play : !device.can_record) continue;
        const std::optional<std::string> shown = audio_device_name(device);
        if (shown && *shown == *name) return device;
      }
    }
    log::warn(kDevicesTarget, "audio device `{}` is not available; using the default", *name);
  }
  return fallback;
}

std::optional<audio_io::Device> find_audio_device(const audio_io::Host& host, const std::optional<std::string>& name,
                                                  bool output) {
  std::optional<std::vector<audio_io::Device>> devices;
  if (name) {
    if (auto listed = audio_io::list_devices(host)) devices = std::move(*listed);
  }
  return find_audio_device_in(devices, audio_io::default_device(host, output), name, output);
}

std::optional<std::string> audio_device_name(const audio_io::Device& device) {
  return audio_io::describe_device(device);
}

std::optional<int> usable_format_rank(audio_io::SampleFormat format) {
  switch (format) {
    case audio_io::SampleFormat::F32: return 0;
    case audio_io::SampleFormat::I32: return 1;
    case audio_io::SampleFormat::I16: return 2;
    default: return std::nullopt;
  }
}

std::optional<StreamFormatChoice> choose_stream_config(std::span<const audio_io::ConfigRange> ranges,
                                                       std::uint32_t sample_rate, std::uint16_t channels) {
  const auto candidate = [&](const audio_io::ConfigRange& r) {
    return r.min_rate <= sample_rate && sample_rate <= r.max_rate && usable_format_rank(r.format).has_value();
  };
  const audio_io::ConfigRange* chosen = nullptr;
  for (const audio_io::ConfigRange& r : ranges) {
    if (!candidate(r) || r.channels != channels) continue;
    if (!chosen || *usable_format_rank(r.format) < *usable_format_rank(chosen->format)) chosen = &r;
  }
  if (!chosen) {
    const auto distance = [&](const audio_io::ConfigRange& r) {
      return r.channels > channels ? r.channels - channels : channels - r.channels;
    };
    for (const audio_io::ConfigRange& r : ranges) {
      if (!candidate(r)) continue;
      if (!chosen) {
        chosen = &r;
        continue;
      }
      const int rank = *usable_format_rank(r.format), best_rank = *usable_format_rank(chosen->format);
      if (rank != best_rank) {
        if (rank < best_rank) chosen = &r;
      } else if (distance(r) != distance(*chosen)) {
        if (distance(r) < distance(*chosen)) chosen = &r;
      } else if (r.channels > chosen->channels) {
        chosen = &r;
      }
    }
  }
  if (!chosen) return std::nullopt;
  return StreamFormatChoice{chosen->channels, sample_rate, chosen->buffer, chosen->format};
}

bool buffer_request_fits(std::optional<audio_io::BufferRange> range, std::uint32_t frames) {
  if (range) return range->min <= frames && frames <= range->max;
  return 16 <= frames && frames <= 8192;
}

std::span<const std::uint32_t> standard_sample_rates() {
  static constexpr std::array<std::uint32_t, 6> kRates = {44100, 48000, 88200, 96000, 176400, 192000};
  return kRates;
}

AudioDeviceInfo describe_audio_device(std::string name, std::span<const audio_io::ConfigRange> ranges,
                                      const std::optional<std::string>& default_name) {
  AudioDeviceInfo info;
  info.is_default = default_name && *default_name == name;
  info.name = std::move(name);
  for (const audio_io::ConfigRange& r : ranges) {
    if (!usable_format_rank(r.format)) continue;
    info.max_channel_count = std::max(info.max_channel_count, r.channels);
    if (r.buffer) {
      info.buffer_min = std::min(info.buffer_min.value_or(r.buffer->min), r.buffer->min);
      info.buffer_max = std::max(info.buffer_max.value_or(r.buffer->max), r.buffer->max);
    }
  }
  for (std::uint32_t rate : standard_sample_rates()) {
    const bool offered = std::ranges::any_of(ranges, [&](const audio_io::ConfigRange& r) {
      return usable_format_rank(r.format) && r.min_rate <= rate && rate <= r.max_rate;
    });
    if (offered) info.sample_rates.push_back(rate);
  }
  return info;
}

std::vector<AudioHostInfo> list_audio_hosts() {
  const audio_io::Host default_host = audio_io::open_default_host();
  std::vector<AudioHostInfo> hosts;
  auto host = audio_io::open_alsa_host();
  if (!host) return hosts;
  const auto default_name = [&](bool output) -> std::optional<std::string> {
    const auto device = audio_io::default_device(*host, output);
    return device ? audio_device_name(*device) : std::nullopt;
  };
  const std::optional<std::string> default_out = default_name(true), default_in = default_name(false);
  std::vector<audio_io::Device> devices = audio_io::list_devices(*host).value_or(std::vector<audio_io::Device>{});
  AudioHostInfo info{.name = "ALSA", .outputs = {}, .inputs = {}, .is_default = host->name == default_host.name};
  for (bool output : {true, false}) {
    for (const audio_io::Device& device : devices) {
      if (output ? !device.can_play : !device.can_record) continue;
      const std::optional<std::string> name = audio_device_name(device);
      if (!name) continue;
      const auto ranges = audio_io::supported_configs(device, output);
      if (!ranges) continue;
      (output ? info.outputs : info.inputs)
          .push_back(describe_audio_device(*name, *ranges, output ? default_out : default_in));
    }
  }
  hosts.push_back(std::move(info));
  return hosts;
}

std::string buffer_note_text(const BufferNote& note) {
  struct Text {
    std::string operator()(const buffer_note::Allowed& a) const {
      if (a.min == a.max) return fmt::format("The device runs only at {} samples.", a.min);
      if (a.default_frames)
        return fmt::format("The device allows {}\u2013{} samples; it runs at its default buffer, {} samples.", a.min,
                           a.max, *a.default_frames);
      return fmt::format("The device allows {}\u2013{} samples; it runs at its default buffer.", a.min, a.max);
    }
    std::string operator()(const buffer_note::Differs& d) const {
      return fmt::format("The device runs at {} samples, not {}.", d.actual, d.requested);
    }
    std::string operator()(const buffer_note::Refused& r) const {
      if (r.default_frames)
        return fmt::format("The device did not take {} samples; it runs at its default buffer, {} samples.",
                           r.requested, *r.default_frames);
      return fmt::format("The device did not take {} samples; it runs at its default buffer.", r.requested);
    }
  };
  return std::visit(Text{}, note);
}

}  // namespace tessaphon::playback
