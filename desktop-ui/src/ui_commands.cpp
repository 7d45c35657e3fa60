#include "tessaphon/desktop_ui/ui_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/ui_state_commands.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::desktop_ui {

std::expected<engine::Json, std::string> dispatch_ui_command(AppState& state, std::string_view id,
                                                             const engine::Json& args) {
  if (id == "app.quit") {
    // Quitting would end the session a recording writes into.
    if (state.engine.transport.recording)
      return std::unexpected(engine::to_text(
          engine::CommandError::not_available(std::string(id), "stop recording first")));
    if (!confirm_discard_changes(state, id)) state.quit_confirmed = true;
    return engine::Json::object();
  }
  if (auto local = run_ui_local_command(state, id, args)) {
    if (!*local) state.ui_state.status = local->error();
    return std::move(*local);
  }
  auto result = engine::execute_command(state.engine, id, args);
  if (!result) return std::unexpected(engine::to_text(result.error()));
  note_session_clean(state, id);
  if (id == "track.clear_clip_indicators") clear_clip_indicators(state.track_indicators, state.main_indicator);
  return std::move(*result);
}

std::vector<engine::MenuPair> zodivovori_menu_entries() {
  // The processors' rows join when the processing menu is built; the catalogue serves the rest.
  return {};
}

}  // namespace tessaphon::desktop_ui
