#include "tessaphon/engine/cmd/track/track_groups.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/event/group_lookup.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/truncate.hpp"

namespace tessaphon::engine {

namespace {

// The first letter from a to y that no group carries; z once those are all taken.
char32_t free_group_letter(const std::vector<tssn::Group>& groups) {
  for (char32_t letter = U'a'; letter < U'z'; ++letter) {
    if (std::none_of(groups.begin(), groups.end(), [&](const tssn::Group& g) { return g.letter == letter; }))
      return letter;
  }
  return U'z';
}

tssn::Group* group_with_id(tssn::Session& session, std::uint64_t id) {
  const auto at = std::find_if(session.groups.begin(), session.groups.end(),
                               [&](const tssn::Group& g) { return g.id == id; });
  return at == session.groups.end() ? nullptr : &*at;
}

}  // namespace

TrackOutcome track_group_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.group";
  const auto members = resolve_tracks(engine, kCommand, params);
  if (!members) return std::unexpected(members.error());
  tssn::Session& session = engine.session_mut();
  const auto id = tssn::allocate_id(session);
  if (!id) return std::unexpected(track_error(kCommand, id.error()));
  tssn::Group group;
  group.id = *id;
  group.letter = free_group_letter(session.groups);
  const auto name = param_str(params, "name");
  group.name = name ? std::string(*name) : fmt::format("Group {}", session.groups.size() + 1);
  group.color = tssn::next_track_color(session);
  group.edit = param_bool_or(params, "edit", true);
  group.mix = param_bool_or(params, "mix", true);
  group.active = true;
  group.attributes = {"volume", "mute", "solo", "record"};
  group.members = *members;
  session.groups.push_back(std::move(group));
  Json answer = Json::object();
  add_field(answer, "group", *id);
  return answer;
}

TrackOutcome track_ungroup_command(Engine& engine, const Json& params) {
  const auto id = find_group_arg(engine.session(), params, "track.ungroup");
  if (!id) return std::unexpected(id.error());
  std::erase_if(engine.session_mut().groups, [&](const tssn::Group& g) { return g.id == *id; });
  return Json::object();
}

TrackOutcome track_group_toggle_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.group_toggle";
  const auto id = find_group_arg(engine.session(), params, kCommand);
  if (!id) return std::unexpected(id.error());
  tssn::Group* group = group_with_id(engine.session_mut(), *id);
  if (group == nullptr) return std::unexpected(track_error(kCommand, "unknown `group`"));
  group->active = !group->active;
  Json answer = Json::object();
  add_field(answer, "active", group->active);
  return answer;
}

TrackOutcome track_group_modify_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.group_modify";
  const auto id = find_group_arg(engine.session(), params, kCommand);
  if (!id) return std::unexpected(id.error());

  std::optional<std::vector<std::uint64_t>> members;
  if (const Json* tracks = param_get(params, "tracks")) {
    if (!tracks->is_array())
      return std::unexpected(track_error(kCommand, "`tracks` must be an array of track ids or names"));
    auto listed = tracks_from_params(engine, kCommand, params);
    if (!listed) return std::unexpected(listed.error());
    if (listed->empty()) return std::unexpected(track_error(kCommand, "a group needs at least one track"));
    members = std::move(*listed);
  }

  std::optional<std::string> name;
  if (const auto given = param_str(params, "name")) {
    const std::string_view trimmed = base::trim_unicode_whitespace(*given);
    if (trimmed.empty()) return std::unexpected(track_error(kCommand, "`name` must not be empty"));
    const auto& groups = engine.session().groups;
    const bool taken = std::any_of(groups.begin(), groups.end(), [&](const tssn::Group& g) {
      return g.id != *id && g.name == trimmed;
    });
    if (taken)
      return std::unexpected(track_error(kCommand, "a group named `" + std::string(trimmed) + "` already exists"));
    name = std::string(trimmed);
    tssn::truncate_to_chars(*name, kGroupNameLimit);
  }

  tssn::Group* group = group_with_id(engine.session_mut(), *id);
  if (group == nullptr) return std::unexpected(track_error(kCommand, "unknown `group`"));
  if (name) group->name = std::move(*name);
  if (members) group->members = std::move(*members);
  if (const Json* edit = param_get(params, "edit"); edit != nullptr && edit->is_boolean()) group->edit = edit->get<bool>();
  if (const Json* mix = param_get(params, "mix"); mix != nullptr && mix->is_boolean()) group->mix = mix->get<bool>();

  Json answer = Json::object();
  add_field(answer, "group", group->id);
  add_field(answer, "name", group->name);
  add_field(answer, "tracks", std::span<const std::uint64_t>(group->members));
  add_field(answer, "edit", group->edit);
  add_field(answer, "mix", group->mix);
  return answer;
}

}  // namespace tessaphon::engine
