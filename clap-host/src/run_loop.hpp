#pragma once
// The host side of a plug-in's main-thread services: timers, file-descriptor watches and
// callback requests, served when the main thread pumps the plug-in.
#include <cstdint>
#include <vector>

#include "plugin_handle.hpp"

namespace tessaphon::clap_host {

inline constexpr std::size_t kMaxTimers = 256;
inline constexpr std::size_t kMaxFds = 256;
inline constexpr std::uint32_t kMaxTimerPeriodMs = 3'600'000;
inline constexpr abi::Id kLastTimerId = 0xFFFFFFFDu;

bool register_timer(ClapHostShared& host, std::uint32_t period_ms, abi::Id& timer_id);
bool unregister_timer(ClapHostShared& host, abi::Id timer_id);
bool register_fd(ClapHostShared& host, std::int32_t fd, std::uint32_t flags);
bool modify_fd(ClapHostShared& host, std::int32_t fd, std::uint32_t flags);
bool unregister_fd(ClapHostShared& host, std::int32_t fd);

// On the main thread: answers a callback request, polls the descriptors without waiting, fires due
// timers, runs the editor's pass, then hands back the parameter values processing reported.
// Elsewhere, or once the plug-in is torn down, does nothing and returns nothing.
std::vector<ReportedChange> pump_main_thread(ClapMainThreadShared& shared);

}  // namespace tessaphon::clap_host
