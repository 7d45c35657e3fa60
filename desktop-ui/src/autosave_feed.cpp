#include "tessaphon/desktop_ui/autosave_feed.hpp"

#include <fmt/core.h>

#include "tessaphon/desktop_ui/app_state.hpp"

namespace tessaphon::desktop_ui {

namespace {

std::optional<std::filesystem::path> store_folder(const AppState& state) {
  if (!state.autosave_dir) return std::nullopt;
  return std::filesystem::path(*state.autosave_dir);
}

bool has_unsaved_work(AppState& state) {
  return state.engine.is_modified() || !state.editor_changes_pending.empty();
}

}  // namespace

void post_autosave_snapshot(AppState& state, const std::filesystem::path& store) {
  AutosaveFeed& feed = state.autosave;
  feed.last_revision = state.engine.revision();
  if (!feed.handle) feed.handle = engine::spawn_autosave(store);
  engine::AutosaveMessage::Snapshot snapshot;
  snapshot.session = state.engine.shared_session();
  snapshot.session_path = state.engine.session_path;
  engine::autosave_send(*feed.handle, engine::AutosaveMessage{std::move(snapshot)});
}

std::expected<void, std::string> autosave_now(AppState& state, const std::filesystem::path& store) {
  post_autosave_snapshot(state, store);
  if (!state.autosave.handle) return std::unexpected(std::string("the autosave store is not running"));
  auto reply = engine::autosave_flush(*state.autosave.handle);
  if (reply) return {};
  state.status_message = fmt::format("Autosave failed: {}", reply.error());
  return std::unexpected(std::move(reply.error()));
}

void send_session_clean(AppState& state, bool keep) {
  if (!state.autosave.handle) return;
  engine::autosave_send(*state.autosave.handle, engine::AutosaveMessage{engine::AutosaveMessage::Finish{keep}});
}

void autosave_revision_step(AppState& state) {
  AutosaveFeed& feed = state.autosave;
  if (feed.handle) {
    if (const auto error = engine::take_autosave_error(*feed.handle))
      state.status_message = fmt::format("Autosave failed: {}", *error);
  }
  const auto store = store_folder(state);
  if (!store || state.engine.revision() == feed.last_revision) return;
  feed.last_revision = state.engine.revision();
  if (state.engine.is_modified())
    post_autosave_snapshot(state, *store);
  else
    send_session_clean(state);
}

void autosave_periodic_step(AppState& state, std::chrono::steady_clock::time_point now) {
  const auto store = store_folder(state);
  if (!store) return;
  AutosaveFeed& feed = state.autosave;
  if (!feed.timer_start) feed.timer_start = now;
  if (now - *feed.timer_start < kPeriodicAutosave) return;
  if (!has_unsaved_work(state) || state.engine.transport.recording) return;
  feed.timer_start = now;
  (void)autosave_now(state, *store);
}

void final_autosave(AppState& state) {
  // A confirmed quit has saved or discarded the changes already, unless a recording still runs.
  const bool wrote = (state.engine.transport.recording || !state.quit_confirmed) && has_unsaved_work(state);
  if (wrote) {
    if (const auto store = store_folder(state)) (void)autosave_now(state, *store);
  }
  if (state.autosave.handle) {
    send_session_clean(state, wrote);
    (void)engine::autosave_flush(*state.autosave.handle);
  }
}

}  // namespace tessaphon::desktop_ui

namespace tessaphon::desktop_ui {

void note_session_clean(AppState& state, std::string_view id) {
  const bool replaced = id == "session.new" || id == "session.open" || id == "session.close" || id == "session.revert";
  if (replaced || (id.starts_with("session.save") && !state.engine.is_modified())) send_session_clean(state);
}

}  // namespace tessaphon::desktop_ui
