#include <alsa/asoundlib.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "alsa_formats.hpp"
#include "tessaphon/audio_io/audio_io.hpp"

namespace tessaphon::audio_io {

namespace {

// The period asked for when the caller leaves the buffer to the device: ALSA's own choice for a
// plug-in PCM can be a single frame.
constexpr snd_pcm_uframes_t kDefaultPeriod = 1024;

std::size_t bytes_per_sample(SampleFormat format) { return format == SampleFormat::I16 ? 2 : 4; }

snd_pcm_format_t alsa_format(SampleFormat format) {
  for (const FormatPair& pair : kFormatPairs)
    if (pair.format == format) return pair.alsa;
  return SND_PCM_FORMAT_UNKNOWN;
}

StreamError error_for(int code) {
  StreamErrorKind kind = StreamErrorKind::Other;
  if (code == -EPIPE) kind = StreamErrorKind::BufferUnderrun;
  else if (code == -ENODEV || code == -ENXIO || code == -EIO) kind = StreamErrorKind::DeviceNotAvailable;
  else if (code == -EBADFD) kind = StreamErrorKind::StreamInvalidated;
  return StreamError{kind, snd_strerror(code)};
}

}  // namespace

struct Stream::State {
  snd_pcm_t* pcm = nullptr;
  bool output = true;
  std::uint16_t channels = 0;
  SampleFormat format = SampleFormat::F32;
  snd_pcm_uframes_t period = 0;
  DataCallback data;
  ErrorCallback error;
  std::atomic<bool> stop{false};
  std::thread thread;

  ~State() {
    stop.store(true);
    if (thread.joinable()) thread.join();
    if (pcm) {
      snd_pcm_drop(pcm);
      snd_pcm_close(pcm);
    }
  }

  // Returns false when the stream cannot go on.
  bool recover(int code) {
    const StreamError err = error_for(code);
    if (error) error(err);
    if (err.kind == StreamErrorKind::DeviceNotAvailable || err.kind == StreamErrorKind::StreamInvalidated)
      return false;
    return snd_pcm_recover(pcm, code, 1) >= 0;
  }

  void run() {
    pthread_setname_np(pthread_self(), output ? "alsa-output" : "alsa-input");
    const std::size_t samples = static_cast<std::size_t>(period) * std::max<std::uint16_t>(channels, 1);
    std::vector<unsigned char> buffer(samples * bytes_per_sample(format));
    if (!output) snd_pcm_start(pcm);
    while (!stop.load(std::memory_order_relaxed)) {
      if (output) {
        data(buffer.data(), samples);
        snd_pcm_sframes_t done = snd_pcm_writei(pcm, buffer.data(), period);
        if (done < 0 && !recover(static_cast<int>(done))) return;
      } else {
        const snd_pcm_sframes_t got = snd_pcm_readi(pcm, buffer.data(), period);
        if (got < 0) {
          if (!recover(static_cast<int>(got))) return;
          continue;
        }
        data(buffer.data(), static_cast<std::size_t>(got) * std::max<std::uint16_t>(channels, 1));
      }
    }
  }
};

Stream::Stream(std::unique_ptr<State> state) : state_(std::move(state)) {}
Stream::~Stream() = default;

std::uint32_t Stream::runs_at() const { return static_cast<std::uint32_t>(state_->period); }

std::expected<void, std::string> Stream::start() {
  if (state_->thread.joinable()) return {};
  try {
    state_->thread = std::thread([state = state_.get()] { state->run(); });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return {};
}

std::expected<std::unique_ptr<Stream>, std::string> build_stream(const Device& device, bool output,
                                                                 const StreamConfig& config,
                                                                 SampleFormat format, DataCallback data,
                                                                 ErrorCallback error) {
  if (format != SampleFormat::I16 && format != SampleFormat::I32 && format != SampleFormat::F32)
    return std::unexpected(fmt::format("sample format {} is not supported", sample_format_name(format)));
  auto state = std::make_unique<Stream::State>();
  state->output = output;
  state->channels = config.channels;
  state->format = format;
  state->data = std::move(data);
  state->error = std::move(error);
  int rc = snd_pcm_open(&state->pcm, device.pcm.c_str(), output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE, 0);
  if (rc < 0) {
    state->pcm = nullptr;
    return std::unexpected(fmt::format("cannot open {}: {}", device.pcm, snd_strerror(rc)));
  }
  snd_pcm_t* pcm = state->pcm;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  const auto fail = [&](std::string_view what, int code) {
    return std::unexpected(fmt::format("{}: {}", what, snd_strerror(code)));
  };
  if ((rc = snd_pcm_hw_params_any(pcm, hw)) < 0) return fail("no configuration", rc);
  if ((rc = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
    return fail("interleaved access refused", rc);
  if ((rc = snd_pcm_hw_params_set_format(pcm, hw, alsa_format(format))) < 0)
    return fail(fmt::format("sample format {} refused", sample_format_name(format)), rc);
  if ((rc = snd_pcm_hw_params_set_channels(pcm, hw, config.channels)) < 0)
    return fail(fmt::format("{} channels refused", config.channels), rc);
  if ((rc = snd_pcm_hw_params_set_rate(pcm, hw, config.sample_rate, 0)) < 0)
    return fail(fmt::format("sample rate {} refused", config.sample_rate), rc);
  snd_pcm_uframes_t period = config.buffer_frames.value_or(kDefaultPeriod);
  if (config.buffer_frames) {
    if ((rc = snd_pcm_hw_params_set_period_size(pcm, hw, period, 0)) < 0)
      return fail(fmt::format("buffer size {} refused", period), rc);
  } else {
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
  }
  unsigned periods = 2;
  int dir = 0;
  snd_pcm_hw_params_set_periods_near(pcm, hw, &periods, &dir);
  if ((rc = snd_pcm_hw_params(pcm, hw)) < 0) return fail("the configuration was refused", rc);
  snd_pcm_hw_params_get_period_size(hw, &period, &dir);
  state->period = period == 0 ? 1 : period;
  if ((rc = snd_pcm_prepare(pcm)) < 0) return fail("the stream cannot be prepared", rc);
  return std::make_unique<Stream>(std::move(state));
}

}  // namespace tessaphon::audio_io
