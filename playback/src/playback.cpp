#include "tessaphon/playback/playback.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::playback {

// The silent clock's thread keeps running until the handle goes; it has no transport to advance
// yet, so it only waits.
struct PlaybackHandle::State {
  std::shared_ptr<const tssn::Session> session;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread clock;

  ~State() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (clock.joinable()) clock.join();
  }
};

PlaybackHandle::PlaybackHandle(std::unique_ptr<State> state) : state_(std::move(state)) {}
PlaybackHandle::PlaybackHandle(PlaybackHandle&&) noexcept = default;
PlaybackHandle& PlaybackHandle::operator=(PlaybackHandle&&) noexcept = default;
PlaybackHandle::~PlaybackHandle() = default;

bool PlaybackHandle::silent() const { return state_ != nullptr; }

const OutputStatus* PlaybackHandle::output() const { return nullptr; }

HealthCounts read_health(OutputHealth& health, bool reset) {
  if (reset)
    return {health.callbacks.exchange(0), health.xruns.exchange(0),
            health.late_callbacks.exchange(0), health.worst_load_milli.exchange(0)};
  return {health.callbacks.load(), health.xruns.load(), health.late_callbacks.load(),
          health.worst_load_milli.load()};
}

PlaybackHandle start_playback(std::shared_ptr<const tssn::Session> session, const AudioConfig&,
                              std::function<void()> status_changed) {
  auto state = std::make_unique<PlaybackHandle::State>();
  state->session = std::move(session);
  log::warn("tessaphon_playback::stream", "no usable audio stream; using a silent clock");
  PlaybackHandle::State* raw = state.get();
  state->clock = std::thread([raw, status_changed = std::move(status_changed)] {
    base::set_current_thread_name("tessaphon-clock");
    std::unique_lock lock(raw->mutex);
    // The clock runs from here on; it reports nothing else until a transport exists.
    if (status_changed && !raw->stopping) status_changed();
    raw->wake.wait(lock, [raw] { return raw->stopping; });
  });
  return PlaybackHandle(std::move(state));
}

}  // namespace tessaphon::playback
