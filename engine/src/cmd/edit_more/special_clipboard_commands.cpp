#include "tessaphon/engine/cmd/edit_more/special_clipboard_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/clip_more/clip_effects_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/range_queries.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {
namespace {

std::expected<Json, CommandError> copy_automation_kind(Engine& engine, const Json& args, LaneChoice kind, bool cut,
                                                       std::string_view command) {
  const auto tracks = resolve_tracks(engine, command, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, command, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(command, "the selection is empty"));
  const auto& session = engine.session();
  Clipboard board;
  board.length = base::saturating_sub(range->end, range->start);
  board.grid_offset = base::saturating_sub(range->start, tssn::snap_to_grid_ex(session, range->start, {}));
  board.automation_only = true;
  std::uint64_t lanes = 0;
  for (const auto id : *tracks) {
    board.clips.emplace_back();
    const tssn::Track* track = tssn::find_track(session.tracks, id);
    auto copied = track != nullptr ? automation_segment(track->automation, kind, range->start, range->end)
                                   : std::vector<tssn::AutomationLane>{};
    lanes += copied.size();
    board.automation.push_back(std::move(copied));
  }
  engine.clipboard = std::move(board);
  if (cut) {
    auto& writable = engine.session_mut();
    for (const auto id : *tracks) {
      tssn::Track* track = tssn::find_track(writable.tracks, id);
      if (track == nullptr) continue;
      for (auto& lane : track->automation) {
        if (!lane_of_choice(lane, kind)) continue;
        std::erase_if(lane.points, [&](const auto& point) { return point.at >= range->start && point.at < range->end; });
      }
    }
  }
  Json answer = Json::object();
  add_field(answer, "lanes", lanes);
  add_field(answer, "length", board.length);
  return answer;
}

}  // namespace

std::optional<std::string> needs_copied_clip_effects(const Engine& engine) {
  if (engine.clipboard.clip_effects.empty()) return std::string("no clip effects have been copied");
  return std::nullopt;
}

std::expected<Json, CommandError> edit_cut_pan_automation_command(Engine& engine, const Json& args) {
  return copy_automation_kind(engine, args, LaneChoice::Pan, true, "edit.cut_pan_automation");
}
std::expected<Json, CommandError> edit_cut_plugin_automation_command(Engine& engine, const Json& args) {
  return copy_automation_kind(engine, args, LaneChoice::Plugin, true, "edit.cut_plugin_automation");
}
std::expected<Json, CommandError> edit_cut_all_automation_command(Engine& engine, const Json& args) {
  return copy_automation_kind(engine, args, LaneChoice::All, true, "edit.cut_all_automation");
}
std::expected<Json, CommandError> edit_copy_all_automation_command(Engine& engine, const Json& args) {
  return copy_automation_kind(engine, args, LaneChoice::All, false, "edit.copy_all_automation");
}
std::expected<Json, CommandError> edit_copy_pan_automation_command(Engine& engine, const Json& args) {
  return copy_automation_kind(engine, args, LaneChoice::Pan, false, "edit.copy_pan_automation");
}
std::expected<Json, CommandError> edit_copy_plugin_automation_command(Engine& engine, const Json& args) {
  return copy_automation_kind(engine, args, LaneChoice::Plugin, false, "edit.copy_plugin_automation");
}

std::expected<Json, CommandError> edit_copy_clip_effects_command(Engine& engine, const Json& args) {
  return clip_effects_transfer(engine, args, true, false, "edit.copy_clip_effects");
}
std::expected<Json, CommandError> edit_cut_clip_effects_command(Engine& engine, const Json& args) {
  return clip_effects_transfer(engine, args, true, true, "edit.cut_clip_effects");
}
std::expected<Json, CommandError> edit_clear_clip_effects_command(Engine& engine, const Json& args) {
  return clip_effects_transfer(engine, args, false, true, "edit.clear_clip_effects");
}

std::expected<Json, CommandError> edit_paste_clip_effects_command(Engine& engine, const Json& args) {
  const auto clips = resolve_clips(engine, args);
  if (clips.empty()) return std::unexpected(command_error("edit.paste_clip_effects", "select a clip"));
  const auto pairs = engine.clipboard.clip_effects;
  auto& edit = engine.session_mut().edit;
  for (const auto clip : clips) {
    const std::string prefix = clip_effects_prefix(clip);
    std::erase_if(edit.values, [&](const auto& entry) { return entry.first.starts_with(prefix); });
    for (const auto& [name, value] : pairs) edit.values.insert_or_assign(prefix + name, value);
  }
  Json answer = Json::object();
  add_field(answer, "clips", static_cast<std::uint64_t>(clips.size()));
  return answer;
}

}  // namespace tessaphon::engine
