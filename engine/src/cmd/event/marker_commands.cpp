// Memory locations. Recalling or stepping to one moves the edit selection and the playhead and
// asks playback to follow through the engine's queue of transport requests.
#include "tessaphon/engine/cmd/event/marker_commands.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/tssn/list_order.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kMarkersAdd = "markers.add";
constexpr std::string_view kMarkersEdit = "markers.edit";

CommandError marker_refusal(std::string_view command, std::string sentence) {
  return CommandError::bad_parameters(std::string(command), std::move(sentence));
}

// Moves the selection (by the location's kind) and the playhead, and queues the locate.
void go_to_location(Engine& engine, std::int64_t position, std::optional<tssn::Range> selection) {
  auto& edit = engine.session_mut().edit;
  if (selection) edit.selection = *selection;
  edit.playhead = position;
  engine.transport_requests.push_back({TransportRequestKind::Locate, position});
}

EventOutcome step_to_marker(Engine& engine, bool forward) {
  const auto& session = engine.session();
  const std::int64_t reference = session.edit.selection.start;
  std::optional<std::int64_t> target;
  for (const auto& location : session.markers) {
    const bool beyond = forward ? location.start > reference : location.start < reference;
    if (!beyond) continue;
    if (!target || (forward ? location.start < *target : location.start > *target)) target = location.start;
  }
  Json result = Json::object();
  if (!target) {
    add_field(result, "moved", false);
    return result;
  }
  go_to_location(engine, *target, tssn::Range{*target, *target});
  add_field(result, "at", *target);
  return result;
}

}  // namespace

std::expected<std::size_t, CommandError> find_memory_location(const tssn::Session& session, const Json& params,
                                                              std::string_view command) {
  const auto& locations = session.markers;
  const auto index_where = [&](auto matches) -> std::optional<std::size_t> {
    const auto at = std::find_if(locations.begin(), locations.end(), matches);
    if (at == locations.end()) return std::nullopt;
    return static_cast<std::size_t>(at - locations.begin());
  };
  std::optional<std::size_t> found;
  bool named = false;
  if (const Json* number = param_get(params, "number"); number != nullptr && json_id(*number)) {
    const std::uint64_t wanted = *json_id(*number);
    found = index_where([&](const tssn::MemoryLocation& l) { return l.number == wanted; });
    named = true;
  } else if (const Json* id = param_get(params, "id"); id != nullptr && json_id(*id)) {
    const std::uint64_t wanted = *json_id(*id);
    found = index_where([&](const tssn::MemoryLocation& l) { return l.id == wanted; });
    named = true;
  } else if (const auto name = param_str(params, "name")) {
    found = index_where([&](const tssn::MemoryLocation& l) { return l.name == *name; });
    named = true;
  }
  if (!named || !found)
    return std::unexpected(marker_refusal(command, "unknown memory location (give `number`, `id` or `name`)"));
  return *found;
}

EventOutcome markers_add_command(Engine& engine, const Json& params) {
  std::optional<std::int64_t> positions[3];
  constexpr std::string_view kKeys[] = {"at", "start", "end"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto read = parse_position_arg(engine, kMarkersAdd, params, kKeys[i]);
    if (!read) return std::unexpected(read.error());
    positions[i] = *read;
  }
  const auto& [at, start, end] = positions;
  tssn::LocationKind kind = tssn::LocationKind::Marker;
  if (const Json* given = param_get(params, "kind"); given != nullptr && !given->is_null()) {
    if (!given->is_string()) return std::unexpected(marker_refusal(kMarkersAdd, "kind must be a string"));
    const auto& text = given->get_ref<const std::string&>();
    if (text == "selection") kind = tssn::LocationKind::Selection;
    else if (text == "none") kind = tssn::LocationKind::None;
    else if (text != "marker") return std::unexpected(marker_refusal(kMarkersAdd, "unknown kind `" + text + "`"));
  }
  std::int64_t from = 0, to = 0;
  if (at) {
    from = to = *at;
  } else if (start) {
    from = *start;
    to = end.value_or(*start);
  } else if (end) {
    from = to = *end;
  } else if (kind == tssn::LocationKind::Selection) {
    from = engine.session().edit.selection.start;
    to = engine.session().edit.selection.end;
  } else {
    // Where the user is: the running transport, else the insertion point.
    const bool running = engine.transport.playing || engine.transport.recording;
    from = to = running ? engine.transport.position : engine.session().edit.selection.start;
  }
  const std::int64_t ruler = std::clamp<std::int64_t>(param_i64_or(params, "ruler", 1), 1, 5);
  auto& session = engine.session_mut();
  const auto name_text = param_str(params, "name");
  std::string name =
      name_text ? std::string(*name_text) : "Marker " + std::to_string(session.markers.size() + 1);
  from = std::max<std::int64_t>(from, 0);
  auto id = tssn::add_memory_location(session, std::move(name), kind, from, std::max(to, from));
  if (!id) return std::unexpected(CommandError::failed(id.error()));
  auto located = std::find_if(session.markers.begin(), session.markers.end(),
                              [&](const tssn::MemoryLocation& l) { return l.id == *id; });
  located->ruler = static_cast<std::uint8_t>(ruler);
  Json result = Json::object();
  add_field(result, "id", *id);
  add_field(result, "number", located->number);
  return result;
}

EventOutcome markers_delete_command(Engine& engine, const Json& params) {
  const auto index = find_memory_location(engine.session(), params, "markers.delete");
  if (!index) return std::unexpected(index.error());
  auto& locations = engine.session_mut().markers;
  locations.erase(locations.begin() + static_cast<std::ptrdiff_t>(*index));
  return Json::object();
}

EventOutcome markers_edit_command(Engine& engine, const Json& params) {
  const auto index = find_memory_location(engine.session(), params, kMarkersEdit);
  if (!index) return std::unexpected(index.error());
  const auto at = parse_position_arg(engine, kMarkersEdit, params, "at");
  if (!at) return std::unexpected(at.error());
  std::optional<std::optional<tssn::Rgb>> color;
  if (const Json* given = param_get(params, "color"); given != nullptr) {
    if (given->is_null()) {
      color.emplace(std::nullopt);
    } else if (given->is_array() && given->size() == 3) {
      tssn::Rgb rgb{};
      for (std::size_t i = 0; i < 3; ++i) {
        const auto part = json_id((*given)[i]);
        if (!part || *part > 255)
          return std::unexpected(marker_refusal(kMarkersEdit, "`color` components must be integers 0..=255"));
        rgb[i] = static_cast<std::uint8_t>(*part);
      }
      color.emplace(rgb);
    } else {
      return std::unexpected(marker_refusal(kMarkersEdit, "`color` must be [r,g,b] or null"));
    }
  }
  auto& session = engine.session_mut();
  auto& location = session.markers[*index];
  if (color) location.color = *color;
  if (const auto rename = param_str(params, "rename")) location.name = std::string(*rename);
  else if (const auto name = param_str(params, "name")) location.name = std::string(*name);
  if (const auto comments = param_str(params, "comments")) location.comments = std::string(*comments);
  if (*at) {
    const std::int64_t start = std::max<std::int64_t>(**at, 0);
    location.end = base::saturating_add(location.end, base::saturating_sub(start, location.start));
    location.start = start;
  }
  tssn::sort_memory_locations(session.markers);
  return Json::object();
}

EventOutcome markers_recall_command(Engine& engine, const Json& params) {
  const auto index = find_memory_location(engine.session(), params, "markers.recall");
  if (!index) return std::unexpected(index.error());
  const auto location = engine.session().markers[*index];
  std::optional<tssn::Range> selection;
  if (location.kind == tssn::LocationKind::Marker) selection = tssn::Range{location.start, location.start};
  if (location.kind == tssn::LocationKind::Selection)
    selection = tssn::Range{std::min(location.start, location.end), std::max(location.start, location.end)};
  go_to_location(engine, location.start, selection);
  Json result = Json::object();
  add_field(result, "at", location.start);
  return result;
}

EventOutcome markers_next_command(Engine& engine, const Json&) { return step_to_marker(engine, true); }
EventOutcome markers_previous_command(Engine& engine, const Json&) { return step_to_marker(engine, false); }

}  // namespace tessaphon::engine
