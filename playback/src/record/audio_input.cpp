#include "tessaphon/playback/audio_input.hpp"

#include <algorithm>
#include <limits>

#include <fmt/core.h>

#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/playback/devices.hpp"

namespace tessaphon::playback {

namespace {

constexpr std::string_view kInputTarget = "tessaphon_playback::record";
constexpr std::uint64_t kChunkFrames = 8192;

template <typename Sample, typename Convert>
void capture_samples(CaptureState& state, std::span<const Sample> samples, Convert convert) {
  base::set_audio_thread(true);
  CaptureRing& ring = *state.ring;
  ring.callbacks.fetch_add(1, std::memory_order_relaxed);
  if (ring.status.load(std::memory_order_acquire) == static_cast<std::uint8_t>(InputStatus::Failed)) return;
  try {
    for (std::size_t start = 0; start < samples.size(); start += state.chunk_samples) {
      const std::size_t n = std::min<std::size_t>(state.chunk_samples, samples.size() - start);
      for (std::size_t i = 0; i < n; ++i) state.scratch[i] = convert(samples[start + i]);
      const std::span<const float> chunk(state.scratch.data(), n);
      push_input_monitor(*state.monitor, chunk);
      if (ring.recording.load(std::memory_order_acquire)) {
        ring.store_chunk(chunk, state.owed);
      } else {
        state.owed = 0;
      }
    }
  } catch (...) {
    ring.status.store(static_cast<std::uint8_t>(InputStatus::Failed), std::memory_order_release);
  }
}

struct RangePick {
  audio_io::SampleFormat format;
  std::uint16_t channels;
  std::uint32_t rate;
  std::optional<audio_io::BufferRange> buffer;
};

}  // namespace

CaptureState new_capture_state(std::shared_ptr<CaptureRing> ring, std::shared_ptr<InputMonitor> monitor,
                               std::uint64_t channels) {
  const std::uint64_t chunk = std::max<std::uint64_t>(channels, 1) * kChunkFrames;
  return CaptureState{std::vector<float>(chunk, 0.0f), std::move(ring), std::move(monitor), chunk, 0};
}

void capture_chunk_f32(CaptureState& state, std::span<const float> samples) {
  capture_samples(state, samples, [](float v) { return v; });
}
void capture_chunk_i32(CaptureState& state, std::span<const std::int32_t> samples) {
  capture_samples(state, samples, [](std::int32_t v) { return static_cast<float>(v) * 0x1p-31f; });
}
void capture_chunk_i16(CaptureState& state, std::span<const std::int16_t> samples) {
  capture_samples(state, samples, [](std::int16_t v) { return static_cast<float>(v) * 0x1p-15f; });
}

void on_input_error(CaptureRing& ring, const audio_io::StreamError& error) {
  base::set_audio_thread(true);
  if (error.kind == audio_io::StreamErrorKind::DeviceNotAvailable ||
      error.kind == audio_io::StreamErrorKind::StreamInvalidated) {
    auto running = static_cast<std::uint8_t>(InputStatus::Running);
    ring.status.compare_exchange_strong(running, static_cast<std::uint8_t>(InputStatus::Unavailable));
  }
  log::warn(kInputTarget, "input stream error: {}", error.text);
}

AudioInput& AudioInput::operator=(AudioInput&& other) noexcept {
  if (this != &other) {
    if (writer && ring) stop_recording(*this);
    device_name = std::move(other.device_name);
    stream = std::move(other.stream);
    writer = std::move(other.writer);
    other.writer.reset();
    last_callbacks = other.last_callbacks;
    last_change = other.last_change;
    ring = std::move(other.ring);
    monitor = std::move(other.monitor);
    channels = other.channels;
    sample_rate = other.sample_rate;
  }
  return *this;
}

AudioInput::~AudioInput() {
  if (writer && ring) stop_recording(*this);
  stream.reset();
}

namespace {

std::expected<std::unique_ptr<audio_io::Stream>, std::string> build_input_stream(
    const audio_io::Device& device, const RangePick& pick, std::optional<std::uint32_t> buffer,
    const std::shared_ptr<CaptureRing>& ring, const std::shared_ptr<InputMonitor>& monitor) {
  auto state = std::make_shared<CaptureState>(new_capture_state(ring, monitor, pick.channels));
  audio_io::DataCallback data;
  switch (pick.format) {
    case audio_io::SampleFormat::I16:
      data = [state](void* s, std::size_t n) { capture_chunk_i16(*state, {static_cast<const std::int16_t*>(s), n}); };
      break;
    case audio_io::SampleFormat::I32:
      data = [state](void* s, std::size_t n) { capture_chunk_i32(*state, {static_cast<const std::int32_t*>(s), n}); };
      break;
    default:
      data = [state](void* s, std::size_t n) { capture_chunk_f32(*state, {static_cast<const float*>(s), n}); };
  }
  return audio_io::build_stream(device, false, audio_io::StreamConfig{pick.channels, pick.rate, buffer}, pick.format,
                                std::move(data),
                                [ring](const audio_io::StreamError& e) { on_input_error(*ring, e); });
}

}  // namespace

std::expected<AudioInput, std::string> open_input_device(const AudioConfig& config) {
  const audio_io::Host host = audio_host_for(config);
  const std::optional<audio_io::Device> device = find_audio_device(host, config.input, false);
  if (!device) return std::unexpected(std::string("no audio input device"));
  const std::string name = audio_device_name(*device).value_or("Input");
  const std::vector<audio_io::ConfigRange> ranges =
      audio_io::supported_configs(*device, false).value_or(std::vector<audio_io::ConfigRange>{});

  std::optional<RangePick> pick;
  if (config.sample_rate) {
    const std::uint32_t r = *config.sample_rate;
    const audio_io::ConfigRange* best = nullptr;
    for (const audio_io::ConfigRange& range : ranges) {
      const auto rank = usable_format_rank(range.format);
      if (!rank || range.min_rate > r || r > range.max_rate) continue;
      if (!best || *rank < *usable_format_rank(best->format) ||
          (*rank == *usable_format_rank(best->format) && range.channels > best->channels))
        best = &range;
    }
    if (best) pick = RangePick{best->format, best->channels, r, best->buffer};
  }
  if (!pick) {
    const auto def = audio_io::default_config(*device, false);
    if (!def) return std::unexpected(def.error());
    if (usable_format_rank(def->format)) {
      pick = RangePick{def->format, def->channels, def->sample_rate, def->buffer};
    } else if (auto chosen = choose_stream_config(ranges, def->sample_rate, def->channels)) {
      pick = RangePick{chosen->format, chosen->channels, def->sample_rate, chosen->buffer};
    } else {
      return std::unexpected(
          fmt::format("unsupported input sample format {}", audio_io::sample_format_name(def->format)));
    }
  }
  std::optional<std::uint32_t> buffer;
  if (config.buffer_size && buffer_request_fits(pick->buffer, *config.buffer_size)) buffer = config.buffer_size;

  const std::uint64_t channels = std::max<std::uint64_t>(pick->channels, 1);
  auto ring = std::make_shared<CaptureRing>(pick->rate, channels);
  auto monitor = new_input_monitor(channels, pick->rate);
  auto stream = build_input_stream(*device, *pick, buffer, ring, monitor);
  if (!stream && buffer) {
    log::warn(kInputTarget, "cannot open the input with buffer {}: {}; using the device default",
              audio_io::buffer_debug_text(buffer), stream.error());
    stream = build_input_stream(*device, *pick, std::nullopt, ring, monitor);
  }
  if (!stream) return std::unexpected(stream.error());
  if (auto started = (*stream)->start(); !started) return std::unexpected(started.error());

  AudioInput input;
  input.device_name = name;
  input.stream = std::move(*stream);
  input.last_change = std::chrono::steady_clock::now();
  input.ring = std::move(ring);
  input.monitor = std::move(monitor);
  input.channels = channels;
  input.sample_rate = pick->rate;
  return input;
}

AudioInput detached_audio_input(std::string device_name, std::uint64_t channels, std::uint32_t sample_rate) {
  AudioInput input;
  input.device_name = std::move(device_name);
  input.channels = std::max<std::uint64_t>(channels, 1);
  input.sample_rate = sample_rate;
  input.last_change = std::chrono::steady_clock::now();
  input.ring = std::make_shared<CaptureRing>(sample_rate, input.channels);
  input.monitor = new_input_monitor(input.channels, sample_rate);
  return input;
}

std::expected<void, std::string> start_recording(AudioInput& input, std::vector<TakeRequest> requests,
                                                 PartNaming part_name, std::uint64_t max_samples) {
  if (input.writer) return std::unexpected(std::string("already recording"));
  std::vector<RecordingTake> takes;
  for (TakeRequest& request : requests) {
    auto take = create_take(std::move(request.channels), request.track, request.first_path, input.sample_rate,
                            part_name, max_samples);
    if (!take) {
      // A start that does not go through leaves none of its header-only files behind.
      for (RecordingTake& made : takes) discard_take(made);
      return std::unexpected(take.error());
    }
    takes.push_back(std::move(*take));
  }
  WriterSlot slot;
  for (const RecordingTake& take : takes) slot.peaks.emplace_back(take.track, take.peaks);

  CaptureRing& ring = *input.ring;
  ring.skip_to_write();
  ring.clear_writer_error();
  ring.recording.store(true, std::memory_order_release);

  std::packaged_task<RecordingResult()> task(
      [ring = input.ring, takes = std::move(takes), channels = input.channels]() mutable {
        base::set_current_thread_name("take writer");
        return write_recorded_takes(*ring, std::move(takes), channels);
      });
  slot.result = task.get_future();
  try {
    slot.thread = std::thread(std::move(task));
  } catch (const std::system_error& e) {
    ring.recording.store(false, std::memory_order_release);
    return std::unexpected(std::string(e.what()));
  }
  input.writer = std::move(slot);
  return {};
}

RecordingResult stop_recording(AudioInput& input) {
  CaptureRing& ring = *input.ring;
  ring.recording.store(false, std::memory_order_release);
  RecordingResult result;
  if (input.writer) {
    WriterSlot slot = std::move(*input.writer);
    input.writer.reset();
    slot.thread.join();
    try {
      result = slot.result.get();
    } catch (...) {
      result = RecordingResult{};
    }
  }
  const std::uint64_t dropped = ring.dropped.exchange(0);
  const std::uint64_t c = std::max<std::uint64_t>(input.channels, 1);
  if (dropped >= c) {
    const std::uint64_t frames = dropped / c;
    const std::uint64_t ms =
        (frames > std::numeric_limits<std::uint64_t>::max() / 1000 ? std::numeric_limits<std::uint64_t>::max()
                                                                   : frames * 1000) /
        std::max<std::uint32_t>(input.sample_rate, 1);
    if (!result.error) result.error = fmt::format("{} ms of input lost: the disk was too slow", ms);
  }
  return result;
}

std::optional<RecordNotice> poll_input(AudioInput& input) {
  CaptureRing& ring = *input.ring;
  if (auto error = ring.take_writer_error()) return RecordNotice{RecordNoticeKind::WriterError, std::move(*error)};
  const auto status = static_cast<InputStatus>(ring.status.load(std::memory_order_acquire));
  if (status == InputStatus::Unavailable)
    return RecordNotice{RecordNoticeKind::InputProblem, fmt::format("\u201c{}\u201d is unavailable", input.device_name)};
  if (status == InputStatus::Failed)
    return RecordNotice{RecordNoticeKind::InputProblem, "the audio input hit an internal error (see the log)"};
  const std::uint64_t calls = ring.callbacks.load(std::memory_order_relaxed);
  const auto now = std::chrono::steady_clock::now();
  if (calls != input.last_callbacks || !ring.recording.load(std::memory_order_acquire)) {
    input.last_callbacks = calls;
    input.last_change = now;
  }
  if (now - input.last_change >= std::chrono::seconds(2))
    return RecordNotice{RecordNoticeKind::InputProblem,
                        fmt::format("\u201c{}\u201d stopped sending audio", input.device_name)};
  return std::nullopt;
}

std::uint64_t max_samples_per_file(std::uint32_t input_rate, std::uint32_t session_rate) {
  const std::uint64_t full = std::uint64_t{1} << 30;
  if (session_rate == 0 || input_rate == session_rate) return full;
  return std::min(full, (std::uint64_t{input_rate} << 28) / session_rate);
}

}  // namespace tessaphon::playback
