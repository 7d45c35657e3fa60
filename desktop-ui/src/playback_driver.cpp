#include "tessaphon/desktop_ui/playback_driver.hpp"

#include <algorithm>

namespace tessaphon::desktop_ui {

namespace {

std::uint64_t sample_position(std::int64_t position) { return position < 0 ? 0 : static_cast<std::uint64_t>(position); }

void carry_out(playback::PlaybackHandle& playback, engine::Engine& engine, const engine::TransportRequest& request) {
  using Kind = engine::TransportRequestKind;
  playback::SharedTransport& transport = playback.transport();
  const bool playing = transport.playing.load();
  const std::uint64_t here = sample_position(engine.transport.position);
  switch (request.kind) {
    case Kind::Play:
    case Kind::Record:
    case Kind::PlaySelection:
      if (!playing) playback::play_from(playback, here, std::nullopt, false, 0, 0);
      break;
    case Kind::PlayFrom: playback::play_from(playback, sample_position(request.position), std::nullopt, false, 0, 0); break;
    case Kind::HalfSpeed:
      transport.speed_permille.store(500);
      playback::play_from(playback, here, std::nullopt, false, 0, 0);
      break;
    case Kind::Toggle:
      if (playing) stop_transport(playback, here);
      else playback::play_from(playback, here, std::nullopt, false, 0, 0);
      break;
    case Kind::Stop:
    case Kind::Pause: stop_transport(playback, here); break;
    case Kind::Reset: stop_transport(playback, 0); break;
    case Kind::Locate:
      transport.position.store(sample_position(request.position));
      playback::send_engine_message(playback, playback::message::Locate{sample_position(request.position)});
      break;
  }
}

}  // namespace

void stop_transport(playback::PlaybackHandle& playback, std::uint64_t position) {
  playback::SharedTransport& transport = playback.transport();
  transport.playing.store(false);
  playback::send_engine_message(playback, playback::message::Stop{});
  playback::send_engine_message(playback, playback::message::SetRecording{0, false});
  transport.speed_permille.store(1000);
  transport.position.store(position);
  playback::send_engine_message(playback, playback::message::Locate{position});
}

void drive_playback(PlaybackDriver& driver, engine::Engine& engine, playback::PlaybackHandle* playback,
                    std::chrono::steady_clock::time_point now) {
  if (!playback) return;
  if (driver.sent_revision != engine.revision()) {
    playback::send_session_snapshot(*playback, engine.shared_session());
    driver.sent_revision = engine.revision();
  }
  std::vector<engine::TransportRequest> requests = std::move(engine.transport_requests);
  engine.transport_requests.clear();
  for (const engine::TransportRequest& request : requests) carry_out(*playback, engine, request);

  engine.transport.playing = playback->transport().playing.load();
  engine.transport.position = static_cast<std::int64_t>(
      std::min<std::uint64_t>(playback->transport().position.load(), static_cast<std::uint64_t>(INT64_MAX)));

  if (!driver.midi_inputs) {
    driver.midi_inputs.emplace(driver.midi_inputs_off, *driver.midi_backend);
    driver.last_midi_refresh = now;
    playback::send_engine_message(*playback, playback::message::MidiInput{driver.midi_inputs->shared()});
  } else if (now - driver.last_midi_refresh >= kMidiRefreshInterval) {
    driver.midi_inputs->refresh();
    driver.last_midi_refresh = now;
  }
}

}  // namespace tessaphon::desktop_ui
