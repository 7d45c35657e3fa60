#include "tessaphon/playback/playback.hpp"

#include "lib/handle_state.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include <fmt/core.h>

#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/playback/output_callback.hpp"
#include "tessaphon/playback/output_device.hpp"

namespace tessaphon::playback {

namespace {
constexpr std::string_view kTarget = "tessaphon_playback";
constexpr std::size_t kClockScratch = 4096;
}  // namespace

PlaybackHandle::PlaybackHandle(std::unique_ptr<State> state) : state_(std::move(state)) {}
PlaybackHandle::PlaybackHandle(PlaybackHandle&&) noexcept = default;
PlaybackHandle& PlaybackHandle::operator=(PlaybackHandle&&) noexcept = default;
PlaybackHandle::~PlaybackHandle() = default;

bool PlaybackHandle::silent() const { return state_->silent; }
const std::string& PlaybackHandle::device_name() const { return state_->device_name; }
std::uint32_t PlaybackHandle::sample_rate() const { return state_->sample_rate; }
std::uint16_t PlaybackHandle::channels() const { return state_->channels; }
std::optional<std::uint32_t> PlaybackHandle::buffer_size() const { return state_->buffer_size; }
std::optional<std::uint32_t> PlaybackHandle::runs_at() const { return state_->runs_at; }
std::optional<audio_io::BufferRange> PlaybackHandle::buffer_range() const { return state_->buffer_range; }
SharedTransport& PlaybackHandle::transport() const { return *state_->transport; }
AudioHealth& PlaybackHandle::health() const { return *state_->health; }

OutputStatus PlaybackHandle::status() const {
  return OutputStatus{.device = state_->device_name,
                      .silent = state_->silent,
                      .sample_rate = state_->sample_rate,
                      .buffer_frames = state_->runs_at,
                      .health = state_->health};
}

ClockPass silent_clock_pass(double elapsed_seconds, double rate, double carry) {
  const double total = elapsed_seconds * rate + carry;
  if (!(total > 0.0)) return {0, 0.0};
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  if (total >= kLargest) return {kClockScratch, 0.0};
  const double whole = std::floor(total);
  const auto frames = static_cast<std::uint64_t>(whole);
  return {std::min<std::uint64_t>(frames, kClockScratch / 2) * 2, total - whole};
}

namespace {

void silent_clock_loop(RenderState render, std::shared_ptr<AudioHealth> health, std::function<void()> status_changed) {
  base::set_current_thread_name("tessaphon-clock");
  std::vector<float> scratch(kClockScratch, 0.0f);
  if (status_changed && render.transport.use_count() > 1) status_changed();
  auto previous = std::chrono::steady_clock::now();
  double carry = 0.0;
  for (;;) {
    timespec left{0, 10'000'000};
    for (;;) {
      const int rc = ::clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left);
      if (rc == 0) break;
      if (rc != EINTR) std::abort();
    }
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = now < previous ? 0.0 : std::chrono::duration<double>(now - previous).count();
    const ClockPass pass = silent_clock_pass(elapsed, render.device_rate, carry);
    carry = pass.carry;
    render_or_silence(*health, *render.transport, std::span(scratch.data(), pass.samples), render, 2);
    if (render.transport.use_count() == 1) return;
    previous = now;
  }
}

PlaybackHandle run_silent_clock(std::shared_ptr<SharedTransport> transport, Receiver<EngineMessage> engine_rx,
                                Sender<EngineMessage> engine_tx, SessionSnapshot session,
                                std::unique_ptr<PlaybackHandle::State> state, Sender<RetiredPieces> retired_tx,
                                std::function<void()> status_changed) {
  const std::uint32_t rate = session->sample_rate;
  RenderState render = new_render_state(std::move(engine_rx), std::move(retired_tx), transport, std::move(session),
                                        static_cast<double>(rate));
  auto health = std::make_shared<AudioHealth>();
  try {
    std::thread(silent_clock_loop, std::move(render), health, std::move(status_changed)).detach();
  } catch (const std::system_error& e) {
    log::warn(kTarget, "clock thread failed: {}", e.what());
  }
  state->device_name = std::string(kSilentDeviceName);
  state->engine_tx = std::move(engine_tx);
  state->transport = std::move(transport);
  state->health = std::move(health);
  state->sample_rate = rate;
  state->channels = 0;
  state->silent = true;
  return PlaybackHandle(std::move(state));
}

// Installs the snapshot return channel and sends the first snapshot.
void finish_start(PlaybackHandle& handle, SessionSnapshot session) {
  PlaybackHandle::State& state = handle.state();
  {
    std::lock_guard lock(state.main_lock);
    auto [tx, rx] = make_bounded_channel<SessionSnapshot>(kSnapshotReturnCapacity);
    state.main_side.snapshot_rx = std::move(rx);
    state.engine_tx.send(message::SnapshotReturn{std::move(tx)});
  }
  send_session_snapshot(handle, std::move(session));
}

PlaybackHandle start_silent(std::shared_ptr<SharedTransport> transport, SessionSnapshot clock_session,
                            SessionSnapshot session, std::function<void()> status_changed) {
  auto [engine_tx, engine_rx] = make_channel<EngineMessage>();
  auto [retired_tx, retired_rx] = make_channel<RetiredPieces>();
  auto state = std::make_unique<PlaybackHandle::State>();
  state->main_side.retired_rx = std::move(retired_rx);
  state->main_side.sample_rate = static_cast<float>(session->sample_rate);
  update_known_tracks(state->main_side, *session);
  PlaybackHandle handle = run_silent_clock(std::move(transport), std::move(engine_rx), std::move(engine_tx),
                                           std::move(clock_session), std::move(state), std::move(retired_tx),
                                           std::move(status_changed));
  finish_start(handle, std::move(session));
  return handle;
}

SessionSnapshot placeholder_session(std::uint32_t rate) {
  auto placeholder = std::make_shared<tssn::Session>(tssn::new_session());
  placeholder->sample_rate = rate >= 8000 && rate <= 768000 ? rate : 48000;
  placeholder->edit.pre_roll = placeholder->edit.post_roll = 2 * static_cast<std::int64_t>(placeholder->sample_rate);
  return placeholder;
}

}  // namespace

PlaybackHandle start_silent_playback(SessionSnapshot session, std::function<void()> status_changed) {
  if (!session) session = std::make_shared<tssn::Session>(tssn::new_session());
  return start_silent(std::make_shared<SharedTransport>(), session, session, std::move(status_changed));
}

PlaybackHandle start_playback(SessionSnapshot session, const AudioConfig& config,
                              std::function<void()> status_changed) {
  if (!session) session = std::make_shared<tssn::Session>(tssn::new_session());
  auto transport = std::make_shared<SharedTransport>();
  const std::uint32_t rate = session->sample_rate;
  const std::uint16_t channels = main_output_channel_count(*session);
  auto choice = open_output_device(rate, channels, config);
  if (!choice) {
    log::warn(kTarget, "no audio output: {}; using a silent clock", choice.error());
    return start_silent(std::move(transport), session, session, std::move(status_changed));
  }
  std::vector<audio_io::StreamConfig> candidates{{choice->channels, choice->sample_rate,
                                                  choice->fixed_buffer ? std::optional(choice->requested_frames)
                                                                       : std::nullopt}};
  if (choice->fixed_buffer) candidates.push_back({choice->channels, choice->sample_rate, std::nullopt});
  auto opened = build_output_stream(std::move(candidates), transport, session, choice->format, choice->device);
  if (!opened) {
    log::warn(kTarget, "no usable audio stream; using a silent clock");
    return start_silent(std::move(transport), placeholder_session(rate), session, std::move(status_changed));
  }
  const std::uint32_t runs_at = opened->stream->runs_at();
  const std::string format_name = [&] {
    switch (choice->format) {
      case audio_io::SampleFormat::I16: return "i16";
      case audio_io::SampleFormat::I32: return "i32";
      default: return "f32";
    }
  }();
  log::info(kTarget, "audio device: {} @ {} Hz, {} ch, {}, buffer {}{}", choice->name, opened->config.sample_rate,
            opened->config.channels, format_name,
            opened->config.buffer_frames ? std::to_string(*opened->config.buffer_frames) : std::string("default"),
            runs_at != 0 ? fmt::format(" (runs at {})", runs_at) : std::string());
  auto state = std::make_unique<PlaybackHandle::State>();
  state->main_side.retired_rx = std::move(opened->retired_rx);
  state->main_side.sample_rate = static_cast<float>(rate);
  update_known_tracks(state->main_side, *session);
  state->device_name = choice->name;
  state->stream = std::move(opened->stream);
  state->engine_tx = std::move(opened->engine_tx);
  state->health = std::move(opened->health);
  state->transport = std::move(transport);
  state->buffer_size = opened->config.buffer_frames;
  state->runs_at = runs_at != 0 ? std::optional(runs_at) : std::nullopt;
  state->buffer_range = choice->range;
  state->sample_rate = opened->config.sample_rate;
  state->channels = opened->config.channels;
  state->silent = false;
  PlaybackHandle handle(std::move(state));
  finish_start(handle, std::move(session));
  return handle;
}

void send_engine_message(PlaybackHandle& handle, EngineMessage message) {
  handle.state().engine_tx.send(std::move(message));
}

void send_session_snapshot(PlaybackHandle& handle, SessionSnapshot session) {
  PlaybackHandle::State& state = handle.state();
  std::vector<std::uint64_t> left;
  std::vector<mix::PreparedRecord> pieces;
  {
    std::lock_guard lock(state.main_lock);
    pieces = prepare_plugin_pieces(state.main_side, *session);
    left = update_known_tracks(state.main_side, *session);
  }
  state.engine_tx.send(message::Snapshot{std::move(session), std::move(pieces)});
  if (!left.empty()) state.engine_tx.send(message::ForgetTracks{std::move(left)});
}

void play_from(PlaybackHandle& handle, std::uint64_t from, std::optional<std::uint64_t> stop_at, bool loop_enabled,
               std::uint64_t loop_start, std::uint64_t loop_end) {
  handle.transport().position.store(from);
  handle.transport().playing.store(true);
  send_engine_message(handle, message::Play{stop_at, loop_enabled, loop_start, loop_end, from});
}

std::optional<AudioIssue> check_audio_health_at(PlaybackHandle& handle, std::chrono::steady_clock::time_point now) {
  PlaybackHandle::State& state = handle.state();
  const bool live = state.transport->playing.load() && !state.silent;
  bool stalled = false;
  {
    std::lock_guard lock(state.stall_lock);
    const std::uint64_t calls = state.health->renders.load();
    if (!live || !state.since || calls != state.last_calls) {
      state.last_calls = calls;
      state.since = now;
    } else {
      stalled = now - *state.since >= std::chrono::seconds(2);
    }
  }
  std::optional<AudioIssue> issue;
  if (state.health->render_failed.load()) issue = AudioIssue::RenderFailed;
  else if (state.health->stream_lost.load()) issue = AudioIssue::DeviceLost;
  else if (stalled) issue = AudioIssue::Stalled;
  if (!issue) return std::nullopt;
  if (state.health->reported.exchange(true)) return std::nullopt;
  return issue;
}

bool read_meters(PlaybackHandle& handle, MeterTable& view) {
  SharedTransport& transport = handle.transport();
  std::lock_guard lock(transport.meters_lock);
  return take_meters(transport.meters, view);
}

std::optional<AudioIssue> check_audio_health(PlaybackHandle& handle) {
  return check_audio_health_at(handle, std::chrono::steady_clock::now());
}

}  // namespace tessaphon::playback
