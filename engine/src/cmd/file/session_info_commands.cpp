#include "tessaphon/engine/cmd/file/session_info_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/inspect/inspect.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> file_get_info_command(Engine& engine, const Json&) {
  return inspect_session(engine, InspectDetail::Summary);
}

std::expected<Json, CommandError> app_quit_command(Engine&, const Json&) {
  Json answer = Json::object();
  add_field(answer, "quit", true);
  return answer;
}


}  // namespace tessaphon::engine
