#include "run_loop.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "clap_fixture.hpp"
#include "tessaphon/log/capture.hpp"

namespace tessaphon::clap_host {
namespace {

std::chrono::nanoseconds g_fake_now{0};
std::chrono::nanoseconds fake_clock() { return g_fake_now; }

class ClapRunLoop : public ClapFixture {
 protected:
  void SetUp() override {
    ClapFixture::SetUp();
    g_fake_now = std::chrono::seconds(1000);
    instance = make("gain");
    ASSERT_TRUE(instance);
    instance->handle().host->clock = fake_clock;
    timers = host_table<abi::HostTimerSupport>("clap.timer-support");
    fds = host_table<abi::HostPosixFdSupport>("clap.posix-fd-support");
  }
  void TearDown() override {
    for (int fd : opened) close(fd);
  }
  std::vector<ReportedChange> pump() { return pump_main_thread(*instance->handle().main_thread); }
  std::vector<abi::Id> fired_timers() const { return {probe.timers_fired, probe.timers_fired + probe.timer_fires}; }
  std::vector<std::pair<int, std::uint32_t>> fired_fds() const {
    std::vector<std::pair<int, std::uint32_t>> out;
    for (int i = 0; i < probe.fd_fires; ++i) out.emplace_back(probe.fd_fired[i], probe.fd_flags[i]);
    return out;
  }
  std::pair<int, int> socket_pair() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    opened.push_back(ends[0]);
    opened.push_back(ends[1]);
    return {ends[0], ends[1]};
  }

  std::unique_ptr<ClapInstance> instance;
  const abi::HostTimerSupport* timers = nullptr;
  const abi::HostPosixFdSupport* fds = nullptr;
  std::vector<int> opened;
};

TEST_F(ClapRunLoop, NumbersTimersInOrderAndClampsTheirPeriods) {
  auto* capture = log::capture_logger();
  log::set_max_level(log::LevelFilter::Trace);
  capture->clear();
  abi::Id id = 77;
  EXPECT_TRUE(timers->register_timer(host(), 0, &id));
  EXPECT_EQ(id, 0u);
  EXPECT_TRUE(timers->register_timer(host(), 5'000'000, &id));
  EXPECT_EQ(id, 1u);
  EXPECT_FALSE(timers->register_timer(host(), 10, nullptr));
  EXPECT_EQ(capture->records(), (std::vector<log::CapturedRecord>{
                                    {log::Level::Debug, "tessaphon_clap_host::ffi::run_loop", "clap: run loop: timer 0 every 1 ms"},
                                    {log::Level::Debug, "tessaphon_clap_host::ffi::run_loop",
                                     "clap: run loop: timer 1 every 3600000 ms"},
                                }));
  const auto& registered = instance->handle().host->timers;
  EXPECT_EQ(registered[1].period_seconds, 3600u);
  EXPECT_EQ(registered[0].period_nanoseconds, 1'000'000u);
  while (instance->handle().host->timers.size() < 256) ASSERT_TRUE(timers->register_timer(host(), 10, &id));
  EXPECT_EQ(id, 255u);
  EXPECT_FALSE(timers->register_timer(host(), 10, &id));
  EXPECT_TRUE(timers->unregister_timer(host(), 3));
  EXPECT_FALSE(timers->unregister_timer(host(), 3));
  EXPECT_TRUE(timers->register_timer(host(), 10, &id));
  EXPECT_EQ(id, 256u);  // ids are never reused
}

TEST_F(ClapRunLoop, FiresDueTimersOncePerPump) {
  abi::Id id = 0;
  ASSERT_TRUE(timers->register_timer(host(), 10, &id));
  pump();
  EXPECT_TRUE(fired_timers().empty());  // the first call comes one period after registration
  g_fake_now += std::chrono::milliseconds(35);
  pump();
  EXPECT_EQ(fired_timers(), std::vector<abi::Id>{0});
  g_fake_now += std::chrono::milliseconds(9);
  pump();
  EXPECT_EQ(fired_timers().size(), 1u);
  g_fake_now += std::chrono::milliseconds(1);
  pump();
  EXPECT_EQ(fired_timers(), (std::vector<abi::Id>{0, 0}));
}

TEST_F(ClapRunLoop, ATimerUnregisteredByAnotherTimersCallbackDoesNotFire) {
  abi::Id first = 0;
  abi::Id second = 0;
  ASSERT_TRUE(timers->register_timer(host(), 10, &first));
  ASSERT_TRUE(timers->register_timer(host(), 10, &second));
  probe.unregister_timer_in_callback = second;
  g_fake_now += std::chrono::milliseconds(10);
  pump();
  EXPECT_EQ(fired_timers(), std::vector<abi::Id>{first});
  EXPECT_EQ(instance->handle().host->timers.size(), 1u);
}

TEST_F(ClapRunLoop, ReportsReadyDescriptorsWithTheirFlags) {
  const auto [a, b] = socket_pair();
  ASSERT_EQ(write(b, "x", 1), 1);
  EXPECT_FALSE(fds->register_fd(host(), -1, abi::kPosixFdRead));
  EXPECT_TRUE(fds->register_fd(host(), a, abi::kPosixFdRead | abi::kPosixFdWrite));
  EXPECT_FALSE(fds->register_fd(host(), a, abi::kPosixFdError));
  EXPECT_EQ(instance->handle().host->fds[0].flags, abi::kPosixFdRead | abi::kPosixFdWrite);
  const auto [c, d] = socket_pair();
  EXPECT_TRUE(fds->register_fd(host(), c, abi::kPosixFdRead));
  close(d);
  opened.pop_back();
  pump();
  EXPECT_EQ(fired_fds(), (std::vector<std::pair<int, std::uint32_t>>{
                             {a, abi::kPosixFdRead | abi::kPosixFdWrite},
                             {c, abi::kPosixFdRead | abi::kPosixFdError},  // hung up
                         }));
  EXPECT_TRUE(fds->unregister_fd(host(), c));
  EXPECT_FALSE(fds->unregister_fd(host(), c));
  for (int fd = 1000; fd < 1255; ++fd) ASSERT_TRUE(fds->register_fd(host(), fd, abi::kPosixFdRead));
  EXPECT_FALSE(fds->register_fd(host(), 2000, abi::kPosixFdRead));
}

TEST_F(ClapRunLoop, ADescriptorUnregisteredByAnEarlierCallbackIsNotReported) {
  const auto [a, b] = socket_pair();
  const auto [c, d] = socket_pair();
  ASSERT_TRUE(fds->register_fd(host(), a, abi::kPosixFdWrite));
  ASSERT_TRUE(fds->register_fd(host(), c, abi::kPosixFdWrite));
  probe.unregister_fd_in_callback = c;
  pump();
  EXPECT_EQ(fired_fds(), (std::vector<std::pair<int, std::uint32_t>>{{a, abi::kPosixFdWrite}}));
  (void)b;
  (void)d;
}

TEST_F(ClapRunLoop, ServesNothingOffTheMainThreadOrAfterTeardown) {
  abi::Id id = 0;
  ASSERT_TRUE(timers->register_timer(host(), 1, &id));
  host()->request_callback(host());
  host()->request_callback(host());
  g_fake_now += std::chrono::milliseconds(5);
  probe.push_values = 2;
  std::vector<std::vector<float>> audio(2, std::vector<float>(8, 0.0f));
  instance->process(audio, 8);
  std::vector<ReportedChange> elsewhere{{9, 9.0}};
  std::thread([&] { elsewhere = pump(); }).join();
  EXPECT_TRUE(elsewhere.empty());
  EXPECT_EQ(probe.on_main_thread, 0);
  EXPECT_TRUE(fired_timers().empty());
  EXPECT_EQ(pump(), (std::vector<ReportedChange>{{0, 0.25}, {0, 0.5}}));
  EXPECT_EQ(probe.on_main_thread, 1);
  EXPECT_EQ(fired_timers().size(), 1u);
  EXPECT_TRUE(pump().empty());
  EXPECT_EQ(probe.on_main_thread, 1);

  const auto shared = instance->handle().main_thread;
  const auto host_shared = instance->handle().host;
  host()->request_callback(host());
  instance.reset();
  g_fake_now += std::chrono::milliseconds(5);
  EXPECT_TRUE(pump_main_thread(*shared).empty());
  EXPECT_EQ(probe.on_main_thread, 1);
  EXPECT_EQ(fired_timers().size(), 1u);
  EXPECT_TRUE(host_shared->timers.empty());
  EXPECT_TRUE(host_shared->fds.empty());
}

TEST_F(ClapRunLoop, TheEditorHandleHandsOverEditsAndTheStateMark) {
  auto handle = instance->editor_handle();
  ASSERT_NE(handle, nullptr);
  probe.push_values = 3;
  std::vector<std::vector<float>> audio(2, std::vector<float>(8, 0.0f));
  instance->process(audio, 8);
  EXPECT_EQ(handle->take_param_changes(), (std::vector<dsp::ParamChange>{{"0", 0.75f}}));
  EXPECT_TRUE(handle->take_param_changes().empty());
  EXPECT_FALSE(handle->take_state_dirty());
  host_table<abi::HostState>("clap.state")->mark_dirty(host());
  EXPECT_TRUE(handle->take_state_dirty());
  EXPECT_FALSE(handle->take_state_dirty());
  handle->set_param("0", 1.0f);
  EXPECT_EQ(handle->value_text("0", 1.0f), std::nullopt);
  EXPECT_FALSE(handle->is_open());
}

}  // namespace
}  // namespace tessaphon::clap_host
