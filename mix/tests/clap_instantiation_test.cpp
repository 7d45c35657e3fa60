#include <gtest/gtest.h>

#include <cstring>

#include "tessaphon/clap_host/testing/test_plugins.hpp"
#include "tessaphon/log/capture.hpp"
#include "tessaphon/mix/plugin_instantiation.hpp"

namespace tessaphon::mix {
namespace {

namespace clap_testing = clap_host::testing;

TEST(HostedInstantiation, ClapIdsReachTheClapHostAndAudioUnitsAreRefused) {
  clap_testing::ScopedClapPath search{clap_testing::clap_test_file().string()};
  auto& probe = clap_testing::probe_of(clap_testing::clap_test_file());
  probe = {};
  const double gain = 0.5;
  std::uint8_t state[sizeof gain];
  std::memcpy(state, &gain, sizeof gain);
  auto made = instantiate_plugin("clap:org.tessaphon.test.gain", std::span<const std::uint8_t>(state), 256, 44100.0f, 2,
                                 true);
  ASSERT_TRUE(made);
  ASSERT_NE(made->instance, nullptr);
  EXPECT_FALSE(made->state_rejected);
  EXPECT_EQ(made->instance->descriptor().id, "clap:org.tessaphon.test.gain");
  EXPECT_EQ(made->instance->param("0"), 0.5f);
  EXPECT_EQ(probe.render_mode, 1);  // offline
  EXPECT_EQ(probe.activate_rate, 44100.0);
  EXPECT_EQ(probe.activate_max_frames, 256u);

  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  capture->clear();
  EXPECT_FALSE(instantiate_plugin("au:aufx:abcd:wxyz", std::nullopt, 256, 44100.0f, 2, false));
  EXPECT_EQ(capture->records(), (std::vector<log::CapturedRecord>{
                                    {log::Level::Warn, "tessaphon_au_host", "Audio Units are not supported on this platform"}}));
}

}  // namespace
}  // namespace tessaphon::mix
