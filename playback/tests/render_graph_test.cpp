// The render cycle driving the real mix graph: a small session plays through it, plug-in instances
// arrive with snapshots and leave through the retired channel, and the transport resets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/mix/insert_slot.hpp"
#include "tessaphon/mix/plugin_instantiation.hpp"
#include "tessaphon/playback/render_cycle.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::playback {
namespace {

const dsp::PluginDescriptor kProbeDescriptor{"probe", "Probe", "Test", {}, dsp::PluginCategory::Other, false, false};

// Records what happens to it in a shared tally, so a test can see it after the instance is gone.
struct ProbeTally {
  int resets = 0;
  int destroyed = 0;
  bool destroyed_on_audio_side = false;
};
thread_local bool t_on_audio_side = false;

class ProbePlugin : public dsp::PluginInstance {
 public:
  ProbePlugin(std::shared_ptr<ProbeTally> tally, float gain) : tally_(std::move(tally)), gain_(gain) {}
  ~ProbePlugin() override {
    ++tally_->destroyed;
    tally_->destroyed_on_audio_side = tally_->destroyed_on_audio_side || t_on_audio_side;
  }
  const dsp::PluginDescriptor& descriptor() const override { return kProbeDescriptor; }
  void prepare(std::size_t, std::size_t, float) override {}
  void reset() override { ++tally_->resets; }
  bool set_param(std::string_view, float) override { return false; }
  std::optional<float> param(std::string_view) const override { return std::nullopt; }
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override {
    for (auto& b : buffers) {
      for (std::size_t i = 0; i < std::min(frames, b.size()); ++i) b[i] *= gain_;
    }
  }

 private:
  std::shared_ptr<ProbeTally> tally_;
  float gain_;
};

tssn::Track audio_track(std::uint64_t id, std::uint64_t source, std::int64_t length) {
  tssn::Track t;
  t.id = id;
  t.kind = tssn::TrackKind::Audio;
  t.format = {tssn::ChannelVariant::Stereo, 0};
  t.mixer = tssn::new_mixer(t.format);
  tssn::Clip c;
  c.id = id + 100;
  c.start = 0;
  c.length = length;
  c.content.kind = tssn::ClipContent::Kind::Audio;
  c.content.source = source;
  c.fade_in.len = 0;
  c.fade_out.len = 0;
  t.playlists.push_back(tssn::Playlist{});
  t.playlists[0].clips = std::vector<tssn::Clip>{c};
  return t;
}

// Stereo session of `tracks` audio tracks (ids 1..), each playing a constant 0.25 clip, with the
// given inserts on every track.
std::shared_ptr<tssn::Session> clip_session(std::size_t tracks, std::vector<std::string> inserts = {},
                                            std::uint32_t rate = 48000) {
  auto s = std::make_shared<tssn::Session>(tssn::new_session());
  s->sample_rate = rate;
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->channels.assign(2, std::vector<float>(400000, 0.25f));
  audio->sample_rate = rate;
  s->source_audio[1] = audio;
  std::vector<tssn::Track> list;
  for (std::size_t i = 0; i < tracks; ++i) {
    auto t = audio_track(i + 1, 1, 400000);
    for (std::size_t k = 0; k < inserts.size(); ++k) {
      tssn::Insert ins;
      ins.plugin = inserts[k];
      t.mixer.inserts[k] = ins;
    }
    list.push_back(t);
  }
  s->tracks = tssn::TrackList(std::move(list));
  return s;
}

message::Snapshot snapshot_with_probe(std::shared_ptr<const tssn::Session> s, std::shared_ptr<ProbeTally> tally,
                                      float gain) {
  message::Snapshot m{std::move(s), {}};
  auto probe = std::make_unique<ProbePlugin>(std::move(tally), gain);
  m.pieces.push_back({{1, 0}, mix::PreparedInstance{"clap:probe", std::move(probe), 2}});
  return m;
}

struct GraphRig {
  explicit GraphRig(std::shared_ptr<const tssn::Session> session) {
    auto [tx, rx] = make_channel<EngineMessage>();
    auto [rtx, rrx] = make_channel<RetiredPieces>();
    engine_tx = std::move(tx);
    retired_rx = std::move(rrx);
    transport = std::make_shared<SharedTransport>();
    state = new_render_state(std::move(rx), std::move(rtx), transport, std::move(session), 48000.0);
  }
  // One device buffer of `frames` stereo frames, rendered as the audio side would.
  std::vector<float> render(std::size_t frames = 512) {
    std::vector<float> out(frames * 2, -9.0f);
    t_on_audio_side = true;
    base::audio_thread_flag() = true;  // as every audio callback marks its thread
    render_audio_buffer(state, out, 2);
    base::audio_thread_flag() = false;
    t_on_audio_side = false;
    return out;
  }
  std::size_t retired_count() {
    std::size_t n = 0;
    while (auto pieces = retired_rx.try_receive()) n += pieces->size();
    return n;
  }
  Sender<EngineMessage> engine_tx;
  Receiver<RetiredPieces> retired_rx;
  std::shared_ptr<SharedTransport> transport;
  RenderState state;
};

float peak(const std::vector<float>& out) {
  float p = 0.0f;
  for (float v : out) p = std::max(p, std::abs(v));
  return p;
}

TEST(RenderGraph, AClipPlaysThroughTheCycleOnlyWhilePlaying) {
  auto s = clip_session(1);
  GraphRig rig(s);
  rig.engine_tx.send(message::Snapshot{s, {}});
  EXPECT_EQ(peak(rig.render()), 0.0f);  // stopped and nothing to monitor: silence
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  const auto out = rig.render();
  EXPECT_TRUE(std::ranges::all_of(out, [](float v) { return std::isfinite(v); }));
  EXPECT_GT(peak(out), 0.1f);
  EXPECT_EQ(rig.transport->position.load(), 512u);
  // The track's reading reaches the shared meters.
  std::lock_guard lock(rig.transport->meters_lock);
  ASSERT_TRUE(rig.transport->meters.tracks.contains(1));
  EXPECT_GT(rig.transport->meters.tracks[1].peaks.at(0), 0.1f);
}

TEST(RenderGraph, InstancesFromSnapshotsRunAndReplacedOnesGoBackToTheMainThread) {
  auto s = clip_session(1, {"clap:probe"});
  GraphRig rig(s);
  auto first = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(s, first, 0.0f));
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  EXPECT_EQ(peak(rig.render()), 0.0f);  // the probe at gain 0 runs on the track
  auto second = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(s, second, 1.0f));
  EXPECT_GT(peak(rig.render()), 0.1f);
  EXPECT_EQ(rig.retired_count(), 1u);  // the first probe, dropped here on the main side
  EXPECT_EQ(first->destroyed, 1);
  EXPECT_FALSE(first->destroyed_on_audio_side);
  EXPECT_EQ(second->destroyed, 0);
}

TEST(RenderGraph, PlayStopAndLocateResetTheGraphsPlugins) {
  auto s = clip_session(1, {"clap:probe"});
  GraphRig rig(s);
  auto tally = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(s, tally, 1.0f));
  rig.render();
  const int before = tally->resets;
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  rig.render();
  rig.engine_tx.send(message::Locate{4096});
  rig.render();
  rig.engine_tx.send(message::Stop{});
  rig.render();
  EXPECT_EQ(tally->resets - before, 3);
}

TEST(RenderGraph, ANewSessionRateRebuildsTheGraphAndHandsItsPluginsBack) {
  auto s = clip_session(1, {"clap:probe"});
  GraphRig rig(s);
  auto tally = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(s, tally, 1.0f));
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  rig.render();
  auto faster = clip_session(1, {"clap:probe"}, 96000);
  auto again = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(faster, again, 1.0f));
  EXPECT_GT(peak(rig.render()), 0.1f);
  EXPECT_EQ(rig.state.graph.sample_rate, 96000.0f);
  EXPECT_EQ(rig.retired_count(), 1u);
  EXPECT_EQ(tally->destroyed, 1);
  EXPECT_FALSE(tally->destroyed_on_audio_side);
}

class NanPlugin : public ProbePlugin {
 public:
  using ProbePlugin::ProbePlugin;
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override {
    for (auto& b : buffers) std::fill_n(b.begin(), std::min(frames, b.size()), std::numeric_limits<float>::quiet_NaN());
  }
};

TEST(RenderGraph, APluginPuttingOutNanIsContainedAndTheTrackKeepsPlaying) {
  auto s = clip_session(1, {"clap:nan"});
  GraphRig rig(s);
  message::Snapshot m{s, {}};
  m.pieces.push_back(
      {{1, 0}, mix::PreparedInstance{"clap:nan", std::make_unique<NanPlugin>(std::make_shared<ProbeTally>(), 1.0f), 2}});
  rig.engine_tx.send(std::move(m));
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  std::vector<float> out;
  for (int i = 0; i < 4; ++i) out = rig.render();
  EXPECT_TRUE(std::ranges::all_of(out, [](float v) { return std::isfinite(v); }));
  EXPECT_GT(peak(out), 0.1f);
  EXPECT_GT(rig.state.graph.meters.at(1).fault_count, 0u);
}

TEST(RenderGraph, SteadyCyclesWithBuiltInInsertsAllocateNothing) {
  auto s = clip_session(8, {"eq_7band", "compressor"});
  GraphRig rig(s);
  rig.engine_tx.send(message::Snapshot{s, {}});
  rig.engine_tx.send(message::Play{std::nullopt, true, 0, 200000, 0});
  for (int i = 0; i < 4; ++i) rig.render(1024);
  std::vector<float> out(2 * 1024);
  base::audio_thread_flag() = true;
  std::uint64_t allocations = 0;
  {
    const base::testing::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) render_audio_buffer(rig.state, out, 2);
    allocations = counter.count();
  }
  base::audio_thread_flag() = false;
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(peak(out), 0.1f);
}

TEST(RenderGraph, APluginRemovedAndPutBackBetweenTwoCyclesRunsItsNewInstance) {
  auto with_probe = clip_session(1, {"clap:probe"});
  auto without = clip_session(1);
  GraphRig rig(with_probe);
  auto first = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(with_probe, first, 0.0f));
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  EXPECT_EQ(peak(rig.render()), 0.0f);
  // The session ends up shaped as before, but the main side made a new instance for the slot.
  rig.engine_tx.send(message::Snapshot{without, {}});
  auto second = std::make_shared<ProbeTally>();
  rig.engine_tx.send(snapshot_with_probe(with_probe, second, 1.0f));
  EXPECT_GT(peak(rig.render()), 0.1f);
  EXPECT_EQ(rig.retired_count(), 1u);
  EXPECT_EQ(first->destroyed, 1);
}

TEST(RenderGraph, ABuiltInMadeOnTheMainSideIsTheOneThatRuns) {
  auto s = clip_session(1, {"gain"});
  GraphRig rig(s);
  auto made = mix::instantiate_plugin("gain", std::nullopt, mix::kRealTimeBlock, 48000.0f, 2, false);
  ASSERT_TRUE(made && made->instance);
  const dsp::PluginInstance* prepared = made->instance.get();
  message::Snapshot m{s, {}};
  m.pieces.push_back({{1, 0}, mix::PreparedInstance{"gain", std::move(made->instance), 2}});
  rig.engine_tx.send(std::move(m));
  rig.render();
  EXPECT_EQ(rig.state.graph.track_runtimes.at(1).insert_slots.at(0).instance.get(), prepared);
}

// An instrument that notes which keys it was asked to play.
class EarPlugin : public ProbePlugin {
 public:
  EarPlugin(std::shared_ptr<std::vector<int>> heard) : ProbePlugin(std::make_shared<ProbeTally>(), 1.0f), heard_(std::move(heard)) {}
  void note_on(std::size_t, std::uint8_t note, std::uint8_t) override { heard_->push_back(note); }

 private:
  std::shared_ptr<std::vector<int>> heard_;
};

TEST(RenderGraph, LiveMidiReachesATrackListeningToItsSourceByName) {
  auto s = std::make_shared<tssn::Session>(tssn::new_session());
  tssn::Track keys;
  keys.id = 1;
  keys.kind = tssn::TrackKind::Instrument;
  keys.format = {tssn::ChannelVariant::Stereo, 0};
  keys.mixer = tssn::new_mixer(keys.format);
  keys.mixer.record_arm = true;
  keys.mixer.input = tssn::OutputTarget::to_hardware("MIDI:*:Keys");
  keys.instrument = tssn::Insert{"clap:ear"};
  s->tracks = tssn::TrackList(std::vector<tssn::Track>{keys});
  GraphRig rig(s);
  auto heard = std::make_shared<std::vector<int>>();
  message::Snapshot m{s, {}};
  m.pieces.push_back({{1, mix::kInstrumentSlot}, mix::PreparedInstance{"clap:ear", std::make_unique<EarPlugin>(heard), 2}});
  rig.engine_tx.send(std::move(m));
  auto midi = new_midi_input_shared();
  midi->connected_count.store(1);
  ASSERT_EQ(midi_source_index(*midi, "Pads"), 0);
  rig.engine_tx.send(message::MidiInput{midi});
  rig.render();
  // A source named after the record went to the audio side is known by the next block.
  ASSERT_EQ(midi_source_index(*midi, "Keys"), 1);
  // Note 60 from Pads (source 0), note 62 from Keys (source 1): words with the source lowest.
  rig.state.pending_midi = {{10, 0, 0x643C9000u}, {20, 0, 0x643E9001u}};
  rig.state.midi_clear_mask = 0;
  rig.render();
  EXPECT_EQ(*heard, std::vector<int>{62});
}

}  // namespace
}  // namespace tessaphon::playback
