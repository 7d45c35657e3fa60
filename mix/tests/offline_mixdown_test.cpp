#include <gtest/gtest.h>

#include <cstring>

#include "session_fixture.hpp"
#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/mix/channel_matrix.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "test_plugins.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;
using tssn::TrackKind;

std::vector<std::uint64_t> block_sizes(OfflineMix& mix, const tssn::Session& s,
                                       std::vector<std::vector<float>>* joined = nullptr) {
  std::vector<std::uint64_t> sizes;
  while (const auto block = mixdown_offline(mix, s)) {
    sizes.push_back(block->frames);
    if (joined == nullptr) continue;
    joined->resize(block->buffers.size());
    for (std::size_t c = 0; c < block->buffers.size(); ++c) {
      (*joined)[c].insert((*joined)[c].end(), block->buffers[c].begin(),
                          block->buffers[c].begin() + static_cast<std::ptrdiff_t>(block->frames));
    }
  }
  return sizes;
}

TEST(OfflineMixdown, DeliversBlocksThatAddUpToTheRange) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 20000, 0.5f);
  s.tracks.push_back(audio_track(1, mono(), 1, 1, 20000));
  auto mix = new_offline_mix(s, MixdownTarget::main(), 0, 10000, kOfflineBlock);
  const auto sizes = block_sizes(mix, s);
  ASSERT_EQ(sizes.size(), 10u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(sizes[i], 1024u);
  EXPECT_EQ(sizes[9], 784u);
  EXPECT_FALSE(mixdown_offline(mix, s).has_value());
}

TEST(OfflineMixdown, EmptyRangesAndMissingBusesRenderNothing) {
  auto s = tssn::new_session();
  struct Case {
    MixdownTarget target;
    std::int64_t start;
    std::int64_t end;
  };
  for (const Case c : {Case{MixdownTarget::of_bus(99), 0, 1000}, Case{MixdownTarget::main(), 500, 500},
                       Case{MixdownTarget::main(), 500, 100}}) {
    auto mix = new_offline_mix(s, c.target, c.start, c.end, kOfflineBlock);
    EXPECT_FALSE(mixdown_offline(mix, s).has_value());
  }
}

TEST(OfflineMixdown, SkipsTheMixLatencyAndStillDeliversTheWholeRange) {
  auto s = tssn::new_session();
  add_impulse_source(s, 1, 20000, 0);
  auto t = audio_track(1, mono(), 1, 1, 20000);
  t.mixer.pan = {-1.0f};
  t.mixer.inserts[0] = hosted("clap:latency");
  s.tracks.push_back(t);
  auto mix = new_offline_mix(s, MixdownTarget::main(), 0, 4000, kOfflineBlock);
  mix.graph.use_prepared = true;
  prepare(mix.graph, 1, 0, "clap:latency", std::make_unique<LatencyPlugin>(1500), 1);
  std::vector<std::vector<float>> out;
  const auto sizes = block_sizes(mix, s, &out);
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], 0u);
  EXPECT_EQ(sizes[1], 548u);
  std::uint64_t total = 0;
  for (const auto n : sizes) total += n;
  EXPECT_EQ(total, 4000u);
  // The impulse at the range start comes out at the start, as heard after compensation.
  EXPECT_EQ(out[0][0], 1.0f);
  EXPECT_EQ(std::count(out[0].begin(), out[0].end(), 0.0f), 3999);
}

TEST(OfflineMixdown, BusRenderAddsTheBusLatencyOnlyForAuxFedBuses) {
  auto s = tssn::new_session();
  add_impulse_source(s, 1, 20000, 0);
  s.busses.push_back(tssn::Bus{5, "Sub", stereo()});
  s.busses.push_back(tssn::Bus{6, "Stem", stereo()});
  auto t = audio_track(1, stereo(), 1, 1, 20000);
  t.mixer.output = tssn::OutputTarget::to_bus(5);
  s.tracks.push_back(t);
  auto aux = track_of(2, TrackKind::Aux, stereo());
  aux.mixer.input = tssn::OutputTarget::to_bus(5);
  aux.mixer.output = tssn::OutputTarget::to_bus(6);
  aux.mixer.inserts[0] = hosted("clap:latency");
  s.tracks.push_back(aux);
  for (const std::uint64_t bus : {5u, 6u}) {
    auto mix = new_offline_mix(s, MixdownTarget::of_bus(bus), 0, 3000, kOfflineBlock);
    mix.graph.use_prepared = true;
    prepare(mix.graph, 2, 0, "clap:latency", std::make_unique<LatencyPlugin>(300), 2);
    std::vector<std::vector<float>> out;
    block_sizes(mix, s, &out);
    EXPECT_EQ(mix.skip, bus == 6 ? 300u : 0u) << bus;
    ASSERT_EQ(out[0].size(), 3000u);
    EXPECT_EQ(out[0][0], 1.0f) << bus;
  }
}

std::vector<std::vector<float>> render_main(const tssn::Session& s, std::int64_t end) {
  auto mix = new_offline_mix(s, MixdownTarget::main(), 0, end, kOfflineBlock);
  std::vector<std::vector<float>> out;
  block_sizes(mix, s, &out);
  return out;
}

TEST(OfflineMixdown, ParallelAndSequentialRendersAreBitIdentical) {
  auto s = tssn::new_session();
  for (std::uint64_t id = 1; id <= 8; ++id) {
    std::vector<float> noise(30000);
    std::uint32_t x = static_cast<std::uint32_t>(id) * 2654435761u;
    for (auto& v : noise) {
      x = x * 1664525u + 1013904223u;
      v = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
    }
    add_source(s, id, {noise, noise});
    auto t = audio_track(id, stereo(), 100 + id, id, 30000);
    t.mixer.volume_db = -static_cast<float>(id);
    t.mixer.inserts[0] = tssn::Insert{"compressor", {{"threshold", -20.0f}}, false, true, {}, {}, {}};
    t.mixer.inserts[1] = tssn::Insert{"eq_7band", {{"input_gain", 1.5f}}, false, true, {}, {}, {}};
    s.tracks.push_back(t);
  }
  const auto parallel = render_main(s, 30000);
  base::audio_thread_flag() = true;  // tracks then render one after the other
  const auto sequential = render_main(s, 30000);
  base::audio_thread_flag() = false;
  ASSERT_EQ(parallel.size(), sequential.size());
  for (std::size_t c = 0; c < parallel.size(); ++c) {
    ASSERT_EQ(parallel[c].size(), 30000u);
    EXPECT_EQ(std::memcmp(parallel[c].data(), sequential[c].data(), parallel[c].size() * sizeof(float)), 0);
  }
  EXPECT_NE(parallel[0][20000], 0.0f);
}

TEST(OfflineMixdown, TrackRenderIsRawClipMaterialWithClipEffects) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 10000, 0.5f);
  auto t = audio_track(1, stereo(), 7, 1, 1000);
  t.playlists[0].clips.push_back(audio_clip(8, 1, 3000, 500));
  t.mixer.volume_db = -20.0f;  // no fader in a track render
  s.tracks.push_back(t);
  s.edit.values["clip_fx.8.gain"] = -6.0;
  const auto out = render_track_offline(s, 1, 0, 5000);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0].size(), 5000u);
  EXPECT_EQ(out[1][999], 0.5f);
  EXPECT_EQ(out[0][1000], 0.0f);
  EXPECT_NEAR(out[0][3200], 0.5f * 0.50118723f, 1e-6f);
  EXPECT_EQ(out[0][3500], 0.0f);
  EXPECT_TRUE(render_track_offline(s, 42, 0, 5000).empty());
}

TEST(OfflineMixdown, ClipEffectTailsRunOnPastTheClipButNotBeyondTheRange) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 10000, 0.5f);
  auto t = audio_track(1, mono(), 7, 1, 2000);
  s.tracks.push_back(t);
  s.edit.values["clip_fx.7.eq.hpf_on"] = 1.0;
  s.edit.values["clip_fx.7.eq.hpf_freq"] = 1000.0;
  const auto out = render_track_offline(s, 1, 0, 20000);
  ASSERT_EQ(out[0].size(), 20000u);
  // The high-pass rings after the step at the clip end.
  EXPECT_NE(out[0][2010], 0.0f);
  const auto short_out = render_track_offline(s, 1, 0, 2100);
  EXPECT_EQ(short_out[0].size(), 2100u);
}

TEST(OfflineMixdown, CommitOfAMonoTrackIsOneChannelAtUnity) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 10000, 0.5f);
  auto t = audio_track(1, mono(), 7, 1, 10000);
  t.mixer.volume_db = -12.0f;
  t.mixer.pan = {0.8f};
  t.mixer.inserts[0] = tssn::Insert{"invert", {}, false, true, {}, {}, {}};
  s.tracks.push_back(t);
  s.tracks.push_back(audio_track(2, mono(), 8, 1, 10000));  // silent in the commit
  const auto out = render_track_commit(s, 1, 0, 4000);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 4000u);
  // Through the inserts, without fader or pan, and neither hot nor cold: the centre pan into the
  // stereo output is undone by exactly its own gain.
  EXPECT_FLOAT_EQ(out[0][2000], -0.5f);
}

TEST(OfflineMixdown, CommitOfASurroundTrackKeepsItsChannels) {
  auto s = tssn::new_session();
  std::vector<std::vector<float>> ch(6, std::vector<float>(5000, 0.0f));
  for (std::size_t k = 0; k < 6; ++k) ch[k].assign(5000, 0.1f * static_cast<float>(k + 1));
  add_source(s, 1, ch);
  s.tracks.push_back(audio_track(1, {tssn::ChannelVariant::Surround51, 0}, 7, 1, 5000));
  const auto out = render_track_commit(s, 1, 0, 3000);
  ASSERT_EQ(out.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(out[k][100], 0.1f * static_cast<float>(k + 1));
}

TEST(OfflineMixdown, RendersAreCappedAtTwoToTheTwentyNinthSamples) {
  auto s = tssn::new_session();
  auto t = track_of(1, TrackKind::Audio, {tssn::ChannelVariant::Surround71, 0});
  s.tracks.push_back(t);
  const auto out = render_track_offline(s, 1, 0, std::int64_t{1} << 40);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0].size(), kMaxRenderSamples / 8);
}

TEST(OfflineMixdown, FoldToStereoTable) {
  const std::vector<std::vector<float>> six(6, std::vector<float>{1.0f});
  const auto folded = fold_to_stereo({tssn::ChannelVariant::Surround51, 0}, six);
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_FLOAT_EQ(folded[0][0], 1.0f + kSqrtHalf + kSqrtHalf);
  EXPECT_FLOAT_EQ(folded[1][0], 1.0f + kSqrtHalf + kSqrtHalf);
  std::vector<std::vector<float>> only(6, std::vector<float>{0.0f});
  only[4][0] = 1.0f;  // left surround
  const auto ls = fold_to_stereo({tssn::ChannelVariant::Surround51, 0}, only);
  EXPECT_FLOAT_EQ(ls[0][0], kSqrtHalf);
  EXPECT_EQ(ls[1][0], 0.0f);
  // Six buffers labelled 7.1 fold only the first, into both sides.
  const auto mislabelled = fold_to_stereo({tssn::ChannelVariant::Surround71, 0}, six);
  EXPECT_FLOAT_EQ(mislabelled[0][0], kSqrtHalf);
  EXPECT_FLOAT_EQ(mislabelled[1][0], kSqrtHalf);
  const std::vector<std::vector<float>> one{{0.25f, 0.5f}};
  EXPECT_EQ(fold_to_stereo({tssn::ChannelVariant::Mono, 0}, one), one);
}

}  // namespace
}  // namespace tessaphon::mix
