#include "tessaphon/engine/inspect/inspection_entries.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/tssn/automation_text.hpp"

namespace tessaphon::engine {

Json marker_entries(std::span<const tssn::MemoryLocation> markers) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(markers.size());
  for (const auto& marker : markers) {
    Json entry = Json::object();
    add_field(entry, "end", marker.end);
    add_field(entry, "id", marker.id);
    add_field(entry, "kind", tssn::to_text(marker.kind));
    add_field(entry, "name", marker.name);
    add_field(entry, "number", marker.number);
    add_field(entry, "start", marker.start);
    list.push_back(std::move(entry));
  }
  return list;
}

Json group_entries(std::span<const tssn::Group> groups) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(groups.size());
  for (const auto& group : groups) {
    std::string letter;
    base::append_utf8(letter, group.letter);
    Json entry = Json::object();
    add_field(entry, "active", group.active);
    add_field(entry, "id", group.id);
    add_field(entry, "letter", letter);
    add_field(entry, "members", std::span<const std::uint64_t>(group.members));
    add_field(entry, "name", group.name);
    list.push_back(std::move(entry));
  }
  return list;
}

Json lane_entries(const tssn::Track& track, bool full) {
  Json list = Json::array();
  for (const auto& lane : track.automation) {
    if (lane.points.empty()) continue;
    Json entry = Json::object();
    add_field(entry, "param", tssn::auto_param_key(lane.param));
    if (full) {
      Json points = Json::array();
      for (const auto& point : lane.points) points.push_back(automation_point_to_json(point));
      add_field(entry, "points", std::move(points));
    } else {
      add_field(entry, "points", static_cast<std::uint64_t>(lane.points.size()));
    }
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace tessaphon::engine
