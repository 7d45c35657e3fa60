#pragma once
// Playback of the open session. Until device streams exist every start runs the silent clock.
#include <functional>
#include <memory>

#include "tessaphon/playback/audio_config.hpp"
#include "tessaphon/playback/output_status.hpp"

namespace tessaphon::tssn {
struct Session;
}

namespace tessaphon::playback {

// Owns the audio side; dropping it stops the streams and the silent clock.
class PlaybackHandle {
 public:
  PlaybackHandle(PlaybackHandle&&) noexcept;
  PlaybackHandle& operator=(PlaybackHandle&&) noexcept;
  ~PlaybackHandle();

  // True while the silent clock stands in for an audio device.
  bool silent() const;
  // The output stream, or null while no device stream runs (the silent clock has none).
  const OutputStatus* output() const;

 private:
  friend PlaybackHandle start_playback(std::shared_ptr<const tssn::Session>, const AudioConfig&,
                                       std::function<void()>);
  struct State;
  explicit PlaybackHandle(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Starts playback of `session` with the stored device choice; never fails. `status_changed` is
// called from the audio side whenever what the handle reports changes (the clock or stream
// starts running, say), so that an idle UI shows it; it may be empty and is not called once the
// handle is gone.
PlaybackHandle start_playback(std::shared_ptr<const tssn::Session> session,
                              const AudioConfig& config,
                              std::function<void()> status_changed = {});

}  // namespace tessaphon::playback
