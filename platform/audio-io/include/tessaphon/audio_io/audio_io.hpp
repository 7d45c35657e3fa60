#pragma once
// The audio device layer over ALSA: the host, its PCM devices, what they support, and streams that
// call back on a thread of their own. Nothing here knows about sessions or the mix.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::audio_io {

// In this order of declaration; `sample_format_name` gives "I8", "F32", "DsdU16" ...
enum class SampleFormat : std::uint8_t {
  I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32,
};
std::string_view sample_format_name(SampleFormat format);

struct BufferRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  friend bool operator==(const BufferRange&, const BufferRange&) = default;
};

// One supported configuration of a device in one direction.
struct ConfigRange {
  std::optional<BufferRange> buffer;  // none: the device reports no buffer sizes
  std::uint32_t min_rate = 0;
  std::uint32_t max_rate = 0;
  std::uint16_t channels = 0;
  SampleFormat format = SampleFormat::F32;
  friend bool operator==(const ConfigRange&, const ConfigRange&) = default;
};

// A device's default configuration in one direction.
struct DefaultConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;
  std::optional<BufferRange> buffer;
  friend bool operator==(const DefaultConfig&, const DefaultConfig&) = default;
};

// The most channels a range may report; devices offering more are listed up to here.
inline constexpr std::uint16_t kMaxChannels = 64;

// An ALSA PCM as the enumeration lists it. `pcm` is the identifier that opens it; it is only ever
// taken from the enumeration or the fixed "default", never from outside text.
struct Device {
  std::string pcm;
  std::optional<std::string> description;
  bool can_play = true;
  bool can_record = true;
  friend bool operator==(const Device&, const Device&) = default;
};

struct Host {
  std::string name = "ALSA";
};

std::expected<Host, std::string> open_alsa_host();
Host open_default_host();

// The host's PCM devices in the enumeration's order.
std::expected<std::vector<Device>, std::string> list_devices(const Host& host);
// The one default PCM that serves both directions.
std::optional<Device> default_device(const Host& host, bool output);

// The first line of the description (a carriage return before the line feed dropped), or the PCM
// identifier when there is no description.
std::string describe_device(const Device& device);

// Opens the PCM briefly and reports its ranges: one per usable format and channel count (at most
// kMaxChannels), with the rate span and the period sizes it accepts.
std::expected<std::vector<ConfigRange>, std::string> supported_configs(const Device& device, bool output);
std::expected<DefaultConfig, std::string> default_config(const Device& device, bool output);

struct StreamConfig {
  std::uint16_t channels = 2;
  std::uint32_t sample_rate = 48000;
  std::optional<std::uint32_t> buffer_frames;  // none: the device's default
  friend bool operator==(const StreamConfig&, const StreamConfig&) = default;
};
// "StreamConfig { channels: 2, sample_rate: 48000, buffer_size: Fixed(256) }" or "... Default }".
std::string debug_text(const StreamConfig& config);
// "Fixed(256)" or "Default".
std::string buffer_debug_text(std::optional<std::uint32_t> buffer_frames);

enum class StreamErrorKind : std::uint8_t {
  DeviceNotAvailable,
  StreamInvalidated,
  BufferUnderrun,  // an underrun of playback or an overrun of capture
  Other,
};
struct StreamError {
  StreamErrorKind kind = StreamErrorKind::Other;
  std::string text;
};

// Samples of the stream's format, interleaved; `count` counts samples, not frames.
using DataCallback = std::function<void(void* samples, std::size_t count)>;
using ErrorCallback = std::function<void(const StreamError&)>;

// An open PCM and, once started, the thread that feeds or drains it. Dropping it stops the thread
// and closes the PCM.
class Stream {
 public:
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::expected<void, std::string> start();
  // The period in frames the PCM runs at; 0 when unknown.
  std::uint32_t runs_at() const;

  struct State;
  explicit Stream(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

// Only I16, I32 and F32 streams are built.
std::expected<std::unique_ptr<Stream>, std::string> build_stream(const Device& device, bool output,
                                                                 const StreamConfig& config,
                                                                 SampleFormat format, DataCallback data,
                                                                 ErrorCallback error);

}  // namespace tessaphon::audio_io
