#pragma once
// The stored audio settings turned into a host, a device and a stream configuration, and the
// device lists the audio settings show.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/playback/audio_config.hpp"

namespace tessaphon::playback {

// The host to use: ALSA when `system` names it (any ASCII case), else the default host with a
// warning when something else was named.
audio_io::Host audio_host_for(const AudioConfig& config);

// The device of that direction whose name is exactly `name`, else the default device (with a
// warning when a name was given). A stored name only ever picks one of the listed devices: the
// PCM that opens is always the enumeration's identifier, never the stored text.
std::optional<audio_io::Device> find_audio_device(const audio_io::Host& host, const std::optional<std::string>& name,
                                                  bool output);
// The same over a device list that is already known; `devices` none means the listing failed.
std::optional<audio_io::Device> find_audio_device_in(
    const std::optional<std::vector<audio_io::Device>>& devices, std::optional<audio_io::Device> fallback,
    const std::optional<std::string>& name, bool output);

std::optional<std::string> audio_device_name(const audio_io::Device& device);

// 0 for F32, 1 for I32, 2 for I16; none for a format the mix cannot feed.
std::optional<int> usable_format_rank(audio_io::SampleFormat format);

struct StreamFormatChoice {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::optional<audio_io::BufferRange> buffer;
  audio_io::SampleFormat format = audio_io::SampleFormat::F32;
  friend bool operator==(const StreamFormatChoice&, const StreamFormatChoice&) = default;
};

// Among the ranges whose rate span holds `sample_rate` and whose format is usable: the best-ranked
// one with exactly `channels`, else the best rank, then the nearest channel count, then more.
std::optional<StreamFormatChoice> choose_stream_config(std::span<const audio_io::ConfigRange> ranges,
                                                       std::uint32_t sample_rate, std::uint16_t channels);

// Whether a stored buffer size can be asked of a device with this range (16 to 8192 frames when
// the device reports none).
bool buffer_request_fits(std::optional<audio_io::BufferRange> range, std::uint32_t frames);

struct AudioDeviceInfo {
  std::string name;
  std::vector<std::uint32_t> sample_rates;
  std::optional<std::uint32_t> buffer_min;
  std::optional<std::uint32_t> buffer_max;
  std::uint16_t max_channel_count = 0;
  bool is_default = false;
  friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

struct AudioHostInfo {
  std::string name;
  std::vector<AudioDeviceInfo> outputs;
  std::vector<AudioDeviceInfo> inputs;
  bool is_default = false;
  friend bool operator==(const AudioHostInfo&, const AudioHostInfo&) = default;
};

// 44100, 48000, 88200, 96000, 176400 and 192000 Hz.
std::span<const std::uint32_t> standard_sample_rates();

// What one device offers in one direction, from its ranges.
AudioDeviceInfo describe_audio_device(std::string name, std::span<const audio_io::ConfigRange> ranges,
                                      const std::optional<std::string>& default_name);

// Every host with its devices; slow, as it opens every device.
std::vector<AudioHostInfo> list_audio_hosts();

namespace buffer_note {
struct Allowed {
  std::optional<std::uint32_t> default_frames;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
};
struct Differs {
  std::uint32_t requested = 0;
  std::uint32_t actual = 0;
};
struct Refused {
  std::optional<std::uint32_t> default_frames;
  std::uint32_t requested = 0;
};
}  // namespace buffer_note
using BufferNote = std::variant<buffer_note::Allowed, buffer_note::Differs, buffer_note::Refused>;

// The note as the sentence the audio settings show.
std::string buffer_note_text(const BufferNote& note);

}  // namespace tessaphon::playback
