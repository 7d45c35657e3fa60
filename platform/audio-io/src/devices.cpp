#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/core.h>

#include "alsa_formats.hpp"
#include "tessaphon/audio_io/audio_io.hpp"

namespace tessaphon::audio_io {

namespace {

std::string alsa_text(int code) { return snd_strerror(code); }

// Owns one name-hint list.
struct HintList {
  void** hints = nullptr;
  ~HintList() {
    if (hints) snd_device_name_free_hint(hints);
  }
};

std::optional<std::string> hint_field(void* hint, const char* id) {
  char* value = snd_device_name_get_hint(hint, id);
  if (!value) return std::nullopt;
  std::string text(value);
  std::free(value);
  return text;
}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

std::expected<PcmHandle, std::string> open_pcm(const Device& device, bool output, int mode) {
  snd_pcm_t* pcm = nullptr;
  const int rc = snd_pcm_open(&pcm, device.pcm.c_str(), output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE,
                              mode);
  if (rc < 0) return std::unexpected(fmt::format("cannot open {}: {}", device.pcm, alsa_text(rc)));
  return PcmHandle(pcm);
}

std::uint32_t clamp_u32(unsigned long value) {
  return static_cast<std::uint32_t>(std::min<unsigned long>(value, std::numeric_limits<std::uint32_t>::max()));
}

int format_rank(SampleFormat format) {
  switch (format) {
    case SampleFormat::F32: return 0;
    case SampleFormat::I32: return 1;
    case SampleFormat::I16: return 2;
    default: return 3;
  }
}

}  // namespace

std::string_view sample_format_name(SampleFormat format) {
  static constexpr std::array<std::string_view, 15> kNames = {
      "I8", "I16", "I24", "I32", "I64", "U8", "U16", "U24", "U32", "U64", "F32", "F64", "DsdU8", "DsdU16", "DsdU32"};
  return kNames[static_cast<std::size_t>(format)];
}

std::expected<Host, std::string> open_alsa_host() { return Host{}; }
Host open_default_host() { return Host{}; }

std::expected<std::vector<Device>, std::string> list_devices(const Host&) {
  HintList list;
  const int rc = snd_device_name_hint(-1, "pcm", &list.hints);
  if (rc < 0) return std::unexpected(fmt::format("cannot list the audio devices: {}", alsa_text(rc)));
  std::vector<Device> devices;
  for (void** hint = list.hints; *hint; ++hint) {
    std::optional<std::string> name = hint_field(*hint, "NAME");
    if (!name || name->empty()) continue;
    const std::optional<std::string> io = hint_field(*hint, "IOID");
    devices.push_back(Device{.pcm = std::move(*name),
                             .description = hint_field(*hint, "DESC"),
                             .can_play = !io || *io == "Output",
                             .can_record = !io || *io == "Input"});
  }
  return devices;
}

std::optional<Device> default_device(const Host& host, bool) {
  Device device{.pcm = "default", .description = {}};
  // The enumeration may describe the default PCM; its identifier stays the fixed one.
  if (auto devices = list_devices(host)) {
    for (const Device& d : *devices)
      if (d.pcm == "default") device.description = d.description;
  }
  return device;
}

std::string describe_device(const Device& device) {
  if (!device.description) return device.pcm;
  std::string_view text = *device.description;
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return std::string(text);
}

std::expected<std::vector<ConfigRange>, std::string> supported_configs(const Device& device, bool output) {
  auto pcm = open_pcm(device, output, SND_PCM_NONBLOCK);
  if (!pcm) return std::unexpected(pcm.error());
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  int rc = snd_pcm_hw_params_any(pcm->get(), hw);
  if (rc < 0) return std::unexpected(fmt::format("{}: {}", device.pcm, alsa_text(rc)));

  unsigned min_rate = 0, max_rate = 0, min_channels = 0, max_channels = 0;
  int dir = 0;
  snd_pcm_hw_params_get_rate_min(hw, &min_rate, &dir);
  snd_pcm_hw_params_get_rate_max(hw, &max_rate, &dir);
  snd_pcm_hw_params_get_channels_min(hw, &min_channels);
  snd_pcm_hw_params_get_channels_max(hw, &max_channels);
  std::optional<BufferRange> buffer;
  snd_pcm_uframes_t min_period = 0, max_period = 0;
  if (snd_pcm_hw_params_get_period_size_min(hw, &min_period, &dir) >= 0 &&
      snd_pcm_hw_params_get_period_size_max(hw, &max_period, &dir) >= 0)
    buffer = BufferRange{clamp_u32(min_period), clamp_u32(max_period)};

  std::vector<ConfigRange> ranges;
  const unsigned top = std::min<unsigned>(max_channels, kMaxChannels);
  for (const FormatPair& pair : kFormatPairs) {
    if (snd_pcm_hw_params_test_format(pcm->get(), hw, pair.alsa) < 0) continue;
    for (unsigned channels = std::max(min_channels, 1u); channels <= top; ++channels)
      ranges.push_back(ConfigRange{.buffer = buffer,
                                   .min_rate = min_rate,
                                   .max_rate = max_rate,
                                   .channels = static_cast<std::uint16_t>(channels),
                                   .format = pair.format});
  }
  return ranges;
}

std::expected<DefaultConfig, std::string> default_config(const Device& device, bool output) {
  auto ranges = supported_configs(device, output);
  if (!ranges) return std::unexpected(ranges.error());
  if (ranges->empty()) return std::unexpected(fmt::format("{} offers no configuration", device.pcm));
  // Stereo when offered, else the most channels; the best-ranked format; 48000 Hz, 44100 Hz or the
  // highest rate the range spans.
  const auto better = [](const ConfigRange& a, const ConfigRange& b) {
    if ((a.channels == 2) != (b.channels == 2)) return a.channels == 2;
    if (format_rank(a.format) != format_rank(b.format)) return format_rank(a.format) < format_rank(b.format);
    return a.channels > b.channels;
  };
  const ConfigRange* best = &ranges->front();
  for (const ConfigRange& range : *ranges)
    if (better(range, *best)) best = &range;
  std::uint32_t rate = best->max_rate;
  for (std::uint32_t preferred : {48000u, 44100u})
    if (best->min_rate <= preferred && preferred <= best->max_rate) {
      rate = preferred;
      break;
    }
  return DefaultConfig{.channels = best->channels, .sample_rate = rate, .format = best->format, .buffer = best->buffer};
}

std::string buffer_debug_text(std::optional<std::uint32_t> buffer_frames) {
  return buffer_frames ? fmt::format("Fixed({})", *buffer_frames) : std::string("Default");
}

std::string debug_text(const StreamConfig& config) {
  return fmt::format("StreamConfig {{ channels: {}, sample_rate: {}, buffer_size: {} }}", config.channels,
                     config.sample_rate, buffer_debug_text(config.buffer_frames));
}

}  // namespace tessaphon::audio_io
