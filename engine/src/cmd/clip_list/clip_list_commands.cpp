#include "tessaphon/engine/cmd/clip_list/clip_list_commands.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/edit/auto_name_options.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clipboard_auto_names.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"

namespace tessaphon::engine {
namespace {

using IdSet = std::set<std::uint64_t>;

// An array of non-negative JSON integers, gathered ascending without repeats; none otherwise.
std::optional<IdSet> clip_list_ids(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  IdSet ids;
  for (const auto& item : value) {
    if (item.is_number_unsigned()) {
      ids.insert(item.get<std::uint64_t>());
    } else if (item.is_number_integer() && item.get<std::int64_t>() >= 0) {
      ids.insert(static_cast<std::uint64_t>(item.get<std::int64_t>()));
    } else {
      return std::nullopt;
    }
  }
  return ids;
}

// Every clip of every playlist of every track, inactive playlists too.
template <class Visit>
void each_session_clip(const tssn::Session& session, Visit visit) {
  for (const auto& track : session.tracks) {
    for (const auto& playlist : track.playlists) {
      for (const auto& clip : playlist.clips) visit(clip);
    }
  }
}

std::optional<std::uint64_t> first_missing_clip(const tssn::Session& session, const IdSet& ids) {
  IdSet present;
  each_session_clip(session, [&](const tssn::Clip& clip) { present.insert(clip.id); });
  for (const auto id : ids) {
    if (!present.contains(id)) return id;
  }
  return std::nullopt;
}

std::uint64_t take_counter_id(tssn::Session& session) {
  const std::uint64_t id = session.next_id == 0 ? 1 : session.next_id;
  session.next_id = id == std::numeric_limits<std::uint64_t>::max() ? id : id + 1;
  return id;
}

}  // namespace

std::expected<Json, CommandError> clip_auto_rename_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "clip.auto_rename";
  IdSet targets;
  if (const Json* given = args.is_object() ? param_get(args, "clips") : nullptr) {
    auto ids = clip_list_ids(*given);
    if (!ids) return std::unexpected(command_error(kName, "`clips` must be an array of ids"));
    targets = std::move(*ids);
  } else {
    const auto& selected = engine.session().edit.selected_clips;
    targets.insert(selected.begin(), selected.end());
  }
  if (targets.empty()) return std::unexpected(command_error(kName, "select a clip in the Clip List, or pass `clips`"));
  if (const auto missing = first_missing_clip(engine.session(), targets)) {
    return std::unexpected(command_error_owned(kName, fmt::format("no clip with id {}", *missing)));
  }
  const auto options = parse_auto_name_options(kName, args);
  if (!options) return std::unexpected(options.error());
  auto& session = engine.session_mut();
  std::optional<std::uint64_t> key;
  if (*options) {
    tssn::AutoName rule = **options;
    rule.id = fresh_auto_name_id(session);
    key = take_counter_id(session);
    session.auto_names.insert_or_assign(*key, std::move(rule));
  }
  for (auto& track : session.tracks) {
    for (auto& playlist : track.playlists) {
      for (auto& clip : playlist.clips.mut()) {
        if (targets.contains(clip.id)) clip.auto_name = key;
      }
    }
  }
  Json answer = Json::object();
  add_field(answer, "clips", static_cast<std::uint64_t>(targets.size()));
  add_field(answer, "named", key.has_value());
  return answer;
}

std::expected<Json, CommandError> clip_clear_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "clip.clear";
  const tssn::Session& read = engine.session();
  IdSet clips;
  IdSet sources;
  const Json* given_clips = args.is_object() ? param_get(args, "clips") : nullptr;
  const Json* given_sources = args.is_object() ? param_get(args, "sources") : nullptr;
  if (given_clips != nullptr || given_sources != nullptr) {
    for (const auto& [key, given, into] : {std::tuple{"clips", given_clips, &clips}, std::tuple{"sources", given_sources, &sources}}) {
      if (given == nullptr) continue;
      auto ids = clip_list_ids(*given);
      if (!ids) return std::unexpected(command_error_owned(kName, fmt::format("`{}` must be an array of ids", key)));
      *into = std::move(*ids);
    }
  } else {
    clips.insert(read.edit.selected_clips.begin(), read.edit.selected_clips.end());
    sources.insert(read.edit.selected_sources.begin(), read.edit.selected_sources.end());
  }
  if (const auto missing = first_missing_clip(read, clips)) {
    return std::unexpected(command_error_owned(kName, fmt::format("no clip with id {}", *missing)));
  }
  std::map<std::uint64_t, const tssn::Source*> known;
  for (const auto& source : read.sources) known.emplace(source.id, &source);
  for (const auto id : sources) {
    if (!known.contains(id)) return std::unexpected(command_error_owned(kName, fmt::format("no audio file with id {}", id)));
  }
  if (clips.empty() && sources.empty()) {
    return std::unexpected(
        command_error(kName, "nothing to clear: pass `clips` or `sources`, or select them in the Clip List"));
  }
  const auto uses_source = [&](const tssn::Clip& clip) {
    return clip.content.kind == tssn::ClipContent::Kind::Audio && sources.contains(clip.content.source);
  };
  if (!param_bool_or(args, "with_clips", false)) {
    for (const auto id : sources) {
      std::size_t users = 0;
      each_session_clip(read, [&](const tssn::Clip& clip) {
        users += clip.content.kind == tssn::ClipContent::Kind::Audio && clip.content.source == id && !clips.contains(clip.id);
      });
      if (users > 0) {
        return std::unexpected(command_error_owned(
            kName, fmt::format("`{}` is used by {} clip{} on the timeline; pass `with_clips: true` to remove them too",
                               known.at(id)->name, users, users == 1 ? "" : "s")));
      }
    }
  }
  IdSet removal = clips;
  each_session_clip(read, [&](const tssn::Clip& clip) {
    if (uses_source(clip)) removal.insert(clip.id);
  });
  auto& session = engine.session_mut();
  for (auto& track : session.tracks) {
    for (auto& playlist : track.playlists) {
      erase_if(playlist.clips, [&](const tssn::Clip& clip) { return removal.contains(clip.id); });
    }
  }
  std::erase_if(session.sources, [&](const tssn::Source& source) { return sources.contains(source.id); });
  for (const auto id : sources) tssn::remove_source_audio(session.source_audio, id);
  std::erase_if(session.edit.selected_clips, [&](std::uint64_t id) { return removal.contains(id); });
  std::erase_if(session.edit.selected_sources, [&](std::uint64_t id) { return sources.contains(id); });
  Json answer = Json::object();
  add_field(answer, "clips", static_cast<std::uint64_t>(removal.size()));
  add_field(answer, "sources", static_cast<std::uint64_t>(sources.size()));
  return answer;
}

}  // namespace tessaphon::engine
