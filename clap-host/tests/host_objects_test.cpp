#include <gtest/gtest.h>

#include <cstring>

#include "clap_fixture.hpp"
#include "plugin_handle.hpp"
#include "plugin_resolution.hpp"
#include "tessaphon/log/capture.hpp"

namespace tessaphon::clap_host {
namespace {

TEST(ClapHostRecord, OffersExactlyTheHostExtensions) {
  ClapHostShared shared;
  const auto host = make_host_record(&shared);
  EXPECT_EQ(host->clap_version.major, 1u);
  EXPECT_EQ(host->clap_version.minor, 2u);
  EXPECT_EQ(host->clap_version.revision, 2u);
  EXPECT_STREQ(host->name, "Tessaphon");
  EXPECT_STREQ(host->vendor, "Tessaphon contributors");
  EXPECT_STREQ(host->version, "0.1.0");
  for (const char* id : {"clap.log", "clap.gui", "clap.params", "clap.posix-fd-support", "clap.state", "clap.latency",
                         "clap.timer-support"}) {
    EXPECT_NE(host->get_extension(host.get(), id), nullptr) << id;
  }
  for (const char* id : {"clap.gui2", "clap.lo", "clap.audio-ports", ""}) {
    EXPECT_EQ(host->get_extension(host.get(), id), nullptr) << id;
  }
  const auto* gui = static_cast<const abi::HostGui*>(host->get_extension(host.get(), "clap.gui"));
  EXPECT_TRUE(gui->request_resize(host.get(), 0, 300));
  EXPECT_EQ(shared.requested_size.load(), 0u);
  EXPECT_TRUE(gui->request_resize(host.get(), 800, 500));
  EXPECT_EQ(shared.requested_size.load(), std::uint64_t{800} << 32 | 500);
  EXPECT_TRUE(gui->request_resize(nullptr, 1, 1));
  EXPECT_FALSE(gui->request_show(nullptr));
  gui->closed(host.get(), true);
  EXPECT_EQ(shared.gui_closed.load(), 1);
  EXPECT_EQ(shared.gui_destroyed.load(), 1);
  const auto* fds = static_cast<const abi::HostPosixFdSupport*>(host->get_extension(host.get(), "clap.posix-fd-support"));
  EXPECT_FALSE(fds->modify_fd(host.get(), 5, abi::kPosixFdRead));
  EXPECT_TRUE(fds->register_fd(host.get(), 5, abi::kPosixFdRead));
  EXPECT_TRUE(fds->modify_fd(host.get(), 5, abi::kPosixFdWrite));
  EXPECT_EQ(shared.fds[0].flags, abi::kPosixFdWrite);
  host->request_callback(host.get());
  EXPECT_EQ(shared.callback_requested.load(), 1);
  const auto* state = static_cast<const abi::HostState*>(host->get_extension(host.get(), "clap.state"));
  state->mark_dirty(host.get());
  EXPECT_EQ(shared.state_dirty.load(), 1);
}

TEST(ClapHostRecord, LogsThePluginsMessagesBySeverity) {
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  log::set_max_level(log::LevelFilter::Trace);
  ClapHostShared shared;
  const auto host = make_host_record(&shared);
  const auto* table = static_cast<const abi::HostLog*>(host->get_extension(host.get(), "clap.log"));
  capture->clear();
  table->log(host.get(), abi::kLogFatal, "boom");
  table->log(nullptr, abi::kLogInfo, "fine");
  table->log(host.get(), abi::kLogWarning, nullptr);
  table->log(host.get(), abi::kLogError, "bad \xff byte");
  const std::string target = "tessaphon_clap_host::ffi::host";
  EXPECT_EQ(capture->records(), (std::vector<log::CapturedRecord>{
                                    {log::Level::Error, target, "clap plugin: boom"},
                                    {log::Level::Debug, target, "clap plugin: fine"},
                                    {log::Level::Warn, target, "clap plugin: "},
                                    {log::Level::Error, target, "clap plugin: bad \xEF\xBF\xBD byte"},
                                }));
}

class ClapCreation : public ClapFixture {};

TEST_F(ClapCreation, AFailedInitIsDestroyedOnceAndNeverDeactivated) {
  const auto created = clap_resolve_plugin(test_id("noinit"));
  ASSERT_FALSE(created);
  EXPECT_EQ(to_text(created.error()), "cannot create CLAP plugin `org.tessaphon.test.noinit`: plugin init failed");
  EXPECT_EQ(probe.plugin_init, 1);
  EXPECT_EQ(probe.destroy, 1);
  EXPECT_EQ(probe.deactivate, 0);
}

TEST_F(ClapCreation, APluginWithoutExtensionsHasNone) {
  auto resolved = clap_resolve_plugin(test_id("bare"));
  ASSERT_TRUE(resolved) << to_text(resolved.error());
  const ClapPluginHandle& handle = *resolved->handle;
  EXPECT_EQ(handle.params, nullptr);
  EXPECT_EQ(handle.audio_ports, nullptr);
  EXPECT_EQ(handle.state, nullptr);
  EXPECT_EQ(handle.main_thread->gui, nullptr);
  EXPECT_TRUE(resolved->descriptor->descriptor.params.empty());
}

TEST_F(ClapCreation, TeardownStopsDeactivatesAndDestroysInOrder) {
  {
    auto instance = make("gain");
    ASSERT_TRUE(instance);
    std::vector<std::vector<float>> audio(2, std::vector<float>(16, 0.5f));
    instance->process(audio, 16);
    EXPECT_EQ(probe.start_processing, 1);
    EXPECT_EQ(probe.destroy, 0);
  }
  EXPECT_EQ(probe.stop_processing, 1);
  EXPECT_EQ(probe.deactivate, 1);
  EXPECT_EQ(probe.destroy, 1);
}

}  // namespace
}  // namespace tessaphon::clap_host
