#include "tessaphon/engine/cmd/event/group_lookup.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"

namespace tessaphon::engine {

std::expected<std::uint64_t, CommandError> find_group_arg(const tssn::Session& session, const Json& params,
                                                          std::string_view command) {
  const auto& groups = session.groups;
  const tssn::Group* found = nullptr;
  if (const Json* given = param_get(params, "group"); given != nullptr) {
    if (const auto id = json_id(*given)) {
      const auto at = std::find_if(groups.begin(), groups.end(), [&](const tssn::Group& g) { return g.id == *id; });
      if (at != groups.end()) found = &*at;
    } else if (given->is_string()) {
      const auto& text = given->get_ref<const std::string&>();
      const auto at = std::find_if(groups.begin(), groups.end(), [&](const tssn::Group& g) {
        std::string letter;
        base::append_utf8(letter, g.letter);
        return g.name == text || letter == text;
      });
      if (at != groups.end()) found = &*at;
    }
  }
  if (found == nullptr) return std::unexpected(CommandError::bad_parameters(std::string(command), "unknown `group`"));
  return found->id;
}

}  // namespace tessaphon::engine
