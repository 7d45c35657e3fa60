// One 512-frame device buffer through the render cycle, as the output callback drives it: 64 stereo
// audio tracks playing clips through a 7-band EQ and a compressor each, on the audio thread (the
// mix graph renders serially there). Goal: well under a quarter of the 10.7 ms a 512-frame buffer
// lasts at 48 kHz.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/playback/render_cycle.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace {

using namespace tessaphon;

std::shared_ptr<tssn::Session> busy_session(std::size_t tracks) {
  auto s = std::make_shared<tssn::Session>(tssn::new_session());
  s->sample_rate = 48000;
  constexpr std::size_t kFrames = 48000 * 20;
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->channels.assign(2, std::vector<float>(kFrames));
  std::uint32_t noise = 0x1234567u;
  for (auto& channel : audio->channels) {
    for (float& v : channel) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      v = static_cast<float>(noise >> 8) * 0x1p-23f - 1.0f;
    }
  }
  audio->sample_rate = 48000;
  s->source_audio[1] = audio;
  std::vector<tssn::Track> list;
  for (std::size_t i = 0; i < tracks; ++i) {
    tssn::Track t;
    t.id = i + 1;
    t.kind = tssn::TrackKind::Audio;
    t.format = {tssn::ChannelVariant::Stereo, 0};
    t.mixer = tssn::new_mixer(t.format);
    t.mixer.volume_db = -18.0f;
    tssn::Clip c;
    c.id = 1000 + i;
    c.start = 0;
    c.length = kFrames;
    c.content.kind = tssn::ClipContent::Kind::Audio;
    c.content.source = 1;
    t.playlists.push_back(tssn::Playlist{});
    t.playlists[0].clips = std::vector<tssn::Clip>{c};
    tssn::Insert eq;
    eq.plugin = "eq_7band";
    tssn::Insert comp;
    comp.plugin = "compressor";
    comp.params = {{"threshold", -24.0f}};
    t.mixer.inserts[0] = eq;
    t.mixer.inserts[1] = comp;
    list.push_back(t);
  }
  s->tracks = tssn::TrackList(std::move(list));
  return s;
}

void BM_RenderCycle64TracksEqCompressor(benchmark::State& bench) {
  auto session = busy_session(64);
  auto [engine_tx, engine_rx] = playback::make_channel<playback::EngineMessage>();
  auto [retired_tx, retired_rx] = playback::make_channel<playback::RetiredPieces>();
  auto transport = std::make_shared<playback::SharedTransport>();
  auto state = playback::new_render_state(std::move(engine_rx), std::move(retired_tx), transport, session, 48000.0);
  engine_tx.send(playback::message::Snapshot{session, {}});
  engine_tx.send(playback::message::Play{std::nullopt, true, 0, 48000 * 19, 0});
  std::vector<float> out(2 * 512);
  base::audio_thread_flag() = true;
  for (int i = 0; i < 8; ++i) playback::render_audio_buffer(state, out, 2);
  for (auto _ : bench) {
    playback::render_audio_buffer(state, out, 2);
    benchmark::DoNotOptimize(out.data());
  }
  base::audio_thread_flag() = false;
  bench.counters["budget_share"] = benchmark::Counter(
      static_cast<double>(bench.iterations()) * 512.0 / 48000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderCycle64TracksEqCompressor)->Unit(benchmark::kMillisecond);

}  // namespace
