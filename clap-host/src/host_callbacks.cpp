// The callbacks and extension tables the host hands a plug-in. They only record what the plug-in
// asks for in its ClapHostShared; the main thread and processing act on it later.
#include <cstring>
#include <string>

#include "plugin_handle.hpp"
#include "run_loop.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::string_view kPluginLogTarget = "tessaphon_clap_host::ffi::host";
constexpr const char* kHostUrl = "https://tessaphon.invalid";

ClapHostShared* shared_of(const abi::Host* host) {
  return host == nullptr ? nullptr : static_cast<ClapHostShared*>(host->host_data);
}

void set_flag(const abi::Host* host, std::atomic<std::uint8_t> ClapHostShared::*flag) {
  if (ClapHostShared* shared = shared_of(host)) (shared->*flag).store(1);
}

void host_request_restart(const abi::Host*) {}
void host_request_process(const abi::Host*) {}
void host_request_callback(const abi::Host* host) { set_flag(host, &ClapHostShared::callback_requested); }

void host_log(const abi::Host*, std::int32_t severity, const char* message) {
  const std::string text = message == nullptr ? std::string() : base::to_utf8_lossy(message);
  log::Level level = log::Level::Debug;
  if (severity == abi::kLogError || severity == abi::kLogFatal) level = log::Level::Error;
  if (severity == abi::kLogWarning) level = log::Level::Warn;
  log::log(level, kPluginLogTarget, "clap plugin: {}", text);
}

void gui_resize_hints_changed(const abi::Host*) {}

bool gui_request_resize(const abi::Host* host, std::uint32_t width, std::uint32_t height) {
  ClapHostShared* shared = shared_of(host);
  if (shared != nullptr && width != 0 && height != 0)
    shared->requested_size.store(std::uint64_t{width} << 32 | height);
  return true;
}

bool gui_request_show(const abi::Host* host) {
  if (shared_of(host) == nullptr) return false;
  set_flag(host, &ClapHostShared::show_requested);
  return true;
}

bool gui_request_hide(const abi::Host* host) {
  if (shared_of(host) == nullptr) return false;
  set_flag(host, &ClapHostShared::hide_requested);
  return true;
}

void gui_closed(const abi::Host* host, bool was_destroyed) {
  ClapHostShared* shared = shared_of(host);
  if (shared == nullptr) return;
  if (was_destroyed) shared->gui_destroyed.store(1);
  shared->gui_closed.store(1);
}

void params_rescan(const abi::Host*, std::uint32_t) {}
void params_clear(const abi::Host*, abi::Id, std::uint32_t) {}
void params_request_flush(const abi::Host*) {}

void state_mark_dirty(const abi::Host* host) { set_flag(host, &ClapHostShared::state_dirty); }

void latency_changed(const abi::Host*) {}

bool fd_register(const abi::Host* host, int fd, std::uint32_t flags) {
  ClapHostShared* shared = shared_of(host);
  return shared != nullptr && register_fd(*shared, fd, flags);
}

bool fd_modify(const abi::Host* host, int fd, std::uint32_t flags) {
  ClapHostShared* shared = shared_of(host);
  return shared != nullptr && modify_fd(*shared, fd, flags);
}

bool fd_unregister(const abi::Host* host, int fd) {
  ClapHostShared* shared = shared_of(host);
  return shared != nullptr && unregister_fd(*shared, fd);
}

bool timer_register(const abi::Host* host, std::uint32_t period_ms, abi::Id* timer_id) {
  ClapHostShared* shared = shared_of(host);
  if (shared == nullptr || timer_id == nullptr) return false;
  abi::Id id = 0;
  if (!register_timer(*shared, period_ms, id)) return false;
  *timer_id = id;
  return true;
}

bool timer_unregister(const abi::Host* host, abi::Id timer_id) {
  ClapHostShared* shared = shared_of(host);
  return shared != nullptr && unregister_timer(*shared, timer_id);
}

constexpr abi::HostLog kHostLog{host_log};
constexpr abi::HostGui kHostGui{gui_resize_hints_changed, gui_request_resize, gui_request_show, gui_request_hide,
                                gui_closed};
constexpr abi::HostParams kHostParams{params_rescan, params_clear, params_request_flush};
constexpr abi::HostPosixFdSupport kHostFd{fd_register, fd_modify, fd_unregister};
constexpr abi::HostState kHostState{state_mark_dirty};
constexpr abi::HostLatency kHostLatency{latency_changed};
constexpr abi::HostTimerSupport kHostTimer{timer_register, timer_unregister};

}  // namespace

const void* host_extension(const abi::Host*, const char* id) {
  if (id == nullptr) return nullptr;
  const auto is = [&](const char* name) { return std::strcmp(id, name) == 0; };
  if (is(abi::kExtLog)) return &kHostLog;
  if (is(abi::kExtGui)) return &kHostGui;
  if (is(abi::kExtParams)) return &kHostParams;
  if (is(abi::kExtPosixFdSupport)) return &kHostFd;
  if (is(abi::kExtState)) return &kHostState;
  if (is(abi::kExtLatency)) return &kHostLatency;
  if (is(abi::kExtTimerSupport)) return &kHostTimer;
  return nullptr;
}

std::unique_ptr<abi::Host> make_host_record(ClapHostShared* shared) {
  auto host = std::make_unique<abi::Host>();
  host->clap_version = abi::kHostVersion;
  host->host_data = shared;
  host->name = "Tessaphon";
  host->vendor = "Tessaphon contributors";
  host->url = kHostUrl;
  host->version = "0.1.0";
  host->get_extension = host_extension;
  host->request_restart = host_request_restart;
  host->request_process = host_request_process;
  host->request_callback = host_request_callback;
  return host;
}

}  // namespace tessaphon::clap_host
