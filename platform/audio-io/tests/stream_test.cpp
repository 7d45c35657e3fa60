#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/audio_io/testing/alsa_test_config.hpp"

namespace tessaphon::audio_io {
namespace {

// Waits until `done` holds; the PCMs are unpaced, so this is a matter of scheduling only.
template <typename Done>
bool wait_for(Done done) {
  for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(AlsaStream, PlaysFloatFramesIntoAFilePcm) {
  const auto& config = testing::alsa_test_config();
  std::filesystem::remove(config.played);
  std::atomic<int> calls{0};
  std::atomic<std::size_t> seen_count{0};
  {
    auto stream = build_stream(
        Device{.pcm = "tofile", .description = {}}, true, StreamConfig{2, 48000, 64}, SampleFormat::F32,
        [&](void* samples, std::size_t count) {
          auto* out = static_cast<float*>(samples);
          const int call = calls.load();
          for (std::size_t i = 0; i < count; ++i) out[i] = call < 3 ? 0.25f * static_cast<float>(call + 1) : 0.0f;
          seen_count.store(count);
          calls.fetch_add(1);
        },
        nullptr);
    ASSERT_TRUE(stream.has_value()) << stream.error();
    EXPECT_EQ((*stream)->runs_at(), 64u);
    ASSERT_TRUE((*stream)->start().has_value());
    ASSERT_TRUE(wait_for([&] { return calls.load() >= 8; }));
  }
  EXPECT_EQ(seen_count.load(), 128u);  // one period of 64 stereo frames per call
  std::ifstream in(config.played, std::ios::binary);
  std::vector<float> written(3 * 128);
  in.read(reinterpret_cast<char*>(written.data()), static_cast<std::streamsize>(written.size() * sizeof(float)));
  ASSERT_TRUE(in.good());
  EXPECT_EQ(written[0], 0.25f);
  EXPECT_EQ(written[128], 0.5f);
  EXPECT_EQ(written[383], 0.75f);
}

TEST(AlsaStream, CapturesFramesFromAFilePcm) {
  const auto& config = testing::alsa_test_config();
  std::vector<std::int16_t> source(4096);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::int16_t>(i);
  {
    std::ofstream out(config.captured, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(source.data()), static_cast<std::streamsize>(source.size() * 2));
  }
  std::vector<std::int16_t> got;
  std::atomic<bool> enough{false};
  auto stream = build_stream(Device{.pcm = "fromfile", .description = {}}, false, StreamConfig{1, 48000, 256}, SampleFormat::I16,
                             [&](void* samples, std::size_t count) {
                               if (enough.load()) return;
                               const auto* in = static_cast<const std::int16_t*>(samples);
                               got.insert(got.end(), in, in + count);
                               if (got.size() >= 1024) enough.store(true);
                             },
                             nullptr);
  ASSERT_TRUE(stream.has_value()) << stream.error();
  ASSERT_TRUE((*stream)->start().has_value());
  ASSERT_TRUE(wait_for([&] { return enough.load(); }));
  stream->reset();
  ASSERT_GE(got.size(), 1024u);
  for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(got[i], source[i]) << i;
}

TEST(AlsaStream, RefusesARateOrBufferThePcmCannotTake) {
  testing::alsa_test_config();
  const auto unknown = build_stream(Device{.pcm = "no_such_pcm", .description = {}}, true, StreamConfig{}, SampleFormat::F32,
                                    [](void*, std::size_t) {}, nullptr);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_NE(unknown.error().find("no_such_pcm"), std::string::npos);
  const auto u8 = build_stream(Device{.pcm = "quiet", .description = {}}, true, StreamConfig{}, SampleFormat::U8,
                               [](void*, std::size_t) {}, nullptr);
  EXPECT_FALSE(u8.has_value());
}

}  // namespace
}  // namespace tessaphon::audio_io
