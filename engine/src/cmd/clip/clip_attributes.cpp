#include "tessaphon/engine/cmd/clip/clip_attributes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using ClipField = bool tssn::Clip::*;

// Writes `write` into every listed clip found on an active playlist.
template <class Write>
void write_listed_clips(tssn::Session& session, const std::vector<std::uint64_t>& ids, Write write) {
  for (const std::uint64_t id : ids) {
    if (tssn::Clip* clip = tssn::find_active_clip(session, id)) write(*clip);
  }
}

std::expected<Json, CommandError> toggle_clip_lock(Engine& engine, const Json& params, ClipField field) {
  const auto ids = resolve_clips(engine, params);
  bool value = false;
  if (const Json* given = param_get(params, "value"); given != nullptr && given->is_boolean()) {
    value = given->get<bool>();
  } else {
    value = std::ranges::any_of(ids, [&](std::uint64_t id) {
      const auto found = tssn::find_clip_by_id(engine.session(), id);
      return !found || !(found->clip->*field);
    });
  }
  write_listed_clips(engine.session_mut(), ids, [&](tssn::Clip& clip) { clip.*field = value; });
  return Json{{"value", value}, {"clips", ids.size()}};
}

std::uint8_t color_element(const Json& color, std::size_t index) {
  if (index >= color.size()) return 0;
  const Json& element = color[index];
  if (element.is_number_unsigned()) return static_cast<std::uint8_t>(std::min<std::uint64_t>(element.get<std::uint64_t>(), 255));
  if (element.is_number_integer() && element.get<std::int64_t>() >= 0)
    return static_cast<std::uint8_t>(std::min<std::int64_t>(element.get<std::int64_t>(), 255));
  return 0;
}

std::expected<Json, CommandError> restack_clips(Engine& engine, const Json& params, bool to_front) {
  const auto ids = resolve_clips(engine, params);
  tssn::Session& session = engine.session_mut();
  auto chosen = [&](const tssn::Clip& clip) { return std::ranges::find(ids, clip.id) != ids.end(); };
  for (std::size_t t = 0; t < session.tracks.size(); ++t) {
    const tssn::Track& read = std::as_const(session.tracks)[t];
    if (read.active_playlist >= read.playlists.size()) continue;
    const auto& clips = read.playlists[read.active_playlist].clips.get();
    if (std::ranges::none_of(clips, chosen)) continue;
    auto& list = session.tracks[t].playlists[read.active_playlist].clips.mut();
    if (to_front) {
      std::ranges::stable_partition(list, [&](const tssn::Clip& clip) { return !chosen(clip); });
    } else {
      std::ranges::stable_partition(list, chosen);
    }
  }
  return Json::object();
}

}  // namespace

std::expected<Json, CommandError> clip_edit_lock_command(Engine& engine, const Json& params) {
  return toggle_clip_lock(engine, params, &tssn::Clip::edit_locked);
}

std::expected<Json, CommandError> clip_time_lock_command(Engine& engine, const Json& params) {
  return toggle_clip_lock(engine, params, &tssn::Clip::time_locked);
}

std::expected<Json, CommandError> clip_rating_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  const auto rating = static_cast<std::uint8_t>(std::clamp<std::int64_t>(param_i64_or(params, "rating", 0), 0, 5));
  write_listed_clips(engine.session_mut(), ids, [&](tssn::Clip& clip) { clip.rating = rating; });
  return Json{{"rating", rating}};
}

std::expected<Json, CommandError> clip_color_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  std::optional<tssn::Rgb> color;
  if (const Json* given = param_get(params, "color"); given != nullptr && given->is_array())
    color = tssn::Rgb{color_element(*given, 0), color_element(*given, 1), color_element(*given, 2)};
  write_listed_clips(engine.session_mut(), ids, [&](tssn::Clip& clip) { clip.color = color; });
  return Json::object();
}

std::expected<Json, CommandError> clip_rename_command(Engine& engine, const Json& params) {
  const auto text = param_str(params, "name");
  const std::string name = text ? std::string(base::trim_unicode_whitespace(*text)) : std::string();
  if (name.empty()) return std::unexpected(CommandError::bad_parameters("clip.rename", "`name` required"));
  const auto ids = resolve_clips(engine, params);
  write_listed_clips(engine.session_mut(), ids, [&](tssn::Clip& clip) { clip.name = name; });
  return Json{{"clips", ids.size()}};
}

std::expected<Json, CommandError> clip_capture_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  const std::string name(param_str(params, "name").value_or("Captured"));
  write_listed_clips(engine.session_mut(), ids, [&](tssn::Clip& clip) { clip.name = name; });
  return Json{{"clips", ids.size()}};
}

std::expected<Json, CommandError> clip_group_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  if (ids.size() < 2) return std::unexpected(CommandError::bad_parameters("clip.group", "select two or more clips"));
  tssn::Session& session = engine.session_mut();
  const auto group = tssn::allocate_id(session);
  if (!group) return std::unexpected(CommandError::bad_parameters("clip.group", group.error()));
  write_listed_clips(session, ids, [&](tssn::Clip& clip) { clip.group = *group; });
  return Json{{"group", *group}};
}

std::expected<Json, CommandError> clip_ungroup_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  write_listed_clips(engine.session_mut(), ids, [](tssn::Clip& clip) { clip.group.reset(); });
  return Json::object();
}

std::expected<Json, CommandError> clip_ungroup_all_command(Engine& engine, const Json&) {
  tssn::Session& session = engine.session_mut();
  for (std::size_t t = 0; t < session.tracks.size(); ++t) {
    const tssn::Track& read = std::as_const(session.tracks)[t];
    for (std::size_t p = 0; p < read.playlists.size(); ++p) {
      const auto& clips = read.playlists[p].clips.get();
      if (std::ranges::none_of(clips, [](const tssn::Clip& c) { return c.group.has_value(); })) continue;
      for (auto& clip : session.tracks[t].playlists[p].clips.mut()) clip.group.reset();
    }
  }
  return Json::object();
}

std::expected<Json, CommandError> clip_send_to_back_command(Engine& engine, const Json& params) {
  return restack_clips(engine, params, false);
}

std::expected<Json, CommandError> clip_bring_to_front_command(Engine& engine, const Json& params) {
  return restack_clips(engine, params, true);
}

}  // namespace tessaphon::engine
