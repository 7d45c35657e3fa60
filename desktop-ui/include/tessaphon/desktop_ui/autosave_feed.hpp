#pragma once
#include <expected>
#include <string>
// What the running program hands its autosave thread: a snapshot on every new revision of a
// modified session and every 120 seconds while changes stay unsaved, "clean" when the session
// matches its file again or was replaced, and a last snapshot with a flush at exit.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tessaphon/engine/autosave/autosave.hpp"

namespace tessaphon::desktop_ui {

struct AppState;

inline constexpr std::chrono::seconds kPeriodicAutosave{120};

struct AutosaveFeed {
  // Started with the first snapshot; absent until then.
  std::optional<engine::AutosaveHandle> handle;
  std::uint64_t last_revision = 0;
  std::optional<std::chrono::steady_clock::time_point> timer_start;
};

// Hands the current session to the thread (starting it on `store` when it is not running).
void post_autosave_snapshot(AppState& state, const std::filesystem::path& store);
// Posts and waits until it is written; the failure's text (also put into the status line as
// "Autosave failed: {e}") when it was not.
std::expected<void, std::string> autosave_now(AppState& state, const std::filesystem::path& store);
// Tells a running thread that the session is clean: its store is no longer needed.
void send_session_clean(AppState& state, bool keep = false);

// The frame's two steps: the failure poll with the revision notification, and the periodic
// snapshot (`now` from the monotonic clock).
void autosave_revision_step(AppState& state);
void autosave_periodic_step(AppState& state, std::chrono::steady_clock::time_point now);

}  // namespace tessaphon::desktop_ui

namespace tessaphon::desktop_ui {

// After command `id` succeeded: a replaced session, or a save that left it unmodified, needs no
// autosave any more.
void note_session_clean(AppState& state, std::string_view id);

}  // namespace tessaphon::desktop_ui
