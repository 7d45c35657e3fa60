// Importing tracks from another session. Everything the tracks bring along (sources, automatic
// naming rules, clip groups and loops, buses) is given the open session's own identifiers, so no
// imported record can join or name something the open session already holds.
#include "tessaphon/engine/cmd/setup_more/session_data_import.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/edit/clipboard_auto_names.hpp"
#include "tessaphon/engine/io/session_import.hpp"
#include "tessaphon/engine/io/session_open.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kImportDataCommand = "file.import_session_data";

using IdMap = std::map<std::uint64_t, std::uint64_t>;

CommandError import_data_refusal(std::string text) {
  return CommandError::bad_parameters(std::string(kImportDataCommand), std::move(text));
}

// The tracks to bring over, copied, in the order asked: the named ones (a name given twice is
// taken twice), or every track but the Master tracks.
std::expected<std::vector<tssn::Track>, CommandError> chosen_import_tracks(tssn::Session& other,
                                                                           const Json& params,
                                                                           std::string_view path) {
  std::vector<tssn::Track> chosen;
  const Json* names = param_get(params, "tracks");
  if (names != nullptr && names->is_array()) {
    for (const Json& name : *names) {
      if (!name.is_string()) continue;
      const auto& text = name.get_ref<const std::string&>();
      const tssn::Track* track = tssn::find_track_by_name(other, text);
      if (track == nullptr)
        return std::unexpected(
            import_data_refusal(fmt::format("`{}` has no track named `{}`", path, text)));
      chosen.push_back(*track);
    }
  } else {
    for (const tssn::Track& track : std::as_const(other.tracks)) {
      if (track.kind != tssn::TrackKind::Master) chosen.push_back(track);
    }
  }
  if (chosen.empty()) return std::unexpected(import_data_refusal("nothing to import"));
  return chosen;
}

// The audio sources the tracks play or their samplers hold, ascending, each once.
std::vector<std::uint64_t> used_source_ids(const std::vector<tssn::Track>& tracks) {
  std::vector<std::uint64_t> ids;
  for (const tssn::Track& track : tracks) {
    for (const tssn::Playlist& playlist : track.playlists) {
      for (const tssn::Clip& clip : playlist.clips) {
        if (clip.content.kind == tssn::ClipContent::Kind::Audio) ids.push_back(clip.content.source);
      }
    }
  }
  for (const tssn::Track& track : tracks) {
    if (track.instrument && track.instrument->sample) ids.push_back(*track.instrument->sample);
  }
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::expected<std::uint64_t, CommandError> next_import_id(tssn::Session& session) {
  auto id = tssn::allocate_id(session);
  if (!id) return std::unexpected(CommandError::failed(std::move(id.error())));
  return *id;
}

// What one call has handed out so far, old identifier to new.
struct ImportIds {
  IdMap sources;
  IdMap auto_names;
  IdMap groups;
  IdMap loops;
};

// The new value standing for `old` in `seen`, taken from the counter the first time.
std::expected<std::uint64_t, CommandError> renumbered(tssn::Session& session, IdMap& seen,
                                                      std::uint64_t old) {
  if (const auto at = seen.find(old); at != seen.end()) return at->second;
  auto id = next_import_id(session);
  if (id) seen.emplace(old, *id);
  return id;
}

struct ImportedSources {
  std::uint64_t count = 0;
  std::vector<std::string> missing;
};

// Appends a copy of each used source the other session has, its audio loaded now and kept in
// memory as unsaved so the next save puts it into this session's folder. Media that cannot be
// found or read is listed, and its source still comes along without audio.
std::expected<ImportedSources, CommandError> import_sources(tssn::Session& session,
                                                            const tssn::Session& other,
                                                            const std::vector<std::uint64_t>& used,
                                                            std::string_view path,
                                                            std::uint32_t rate, IdMap& mapped) {
  ImportedSources imported;
  for (const std::uint64_t old : used) {
    const auto found = std::ranges::find(other.sources, old, &tssn::Source::id);
    if (found == other.sources.end()) continue;
    auto id = next_import_id(session);
    if (!id) return std::unexpected(id.error());
    tssn::Source source = *found;
    source.id = *id;
    source.unsaved = false;
    if (auto resolved = resolve_media_path(found->path, path); !resolved) {
      imported.missing.push_back(fmt::format("{}: {}", found->path, resolved.error()));
    } else {
      source.path = base::to_utf8_lossy(resolved->native());
      if (auto audio = load_audio_for_import(*resolved, rate); !audio) {
        imported.missing.push_back(source.path);
      } else {
        source.frames = (*audio)->frames();
        source.sample_rate = rate;
        source.unsaved = true;
        tssn::insert_source_audio(session.source_audio, *id, std::move(*audio));
      }
    }
    mapped.emplace(old, *id);
    session.sources.push_back(std::move(source));
    ++imported.count;
  }
  return imported;
}

// The clip under new identifiers: its id, its source, its automatic naming rule (copied from the
// other session the first time it is met) and its group and loop, one new value per old value.
std::expected<void, CommandError> renumber_clip(tssn::Session& session, const tssn::Session& other,
                                                tssn::Clip& clip, ImportIds& ids) {
  auto id = next_import_id(session);
  if (!id) return std::unexpected(id.error());
  clip.id = *id;
  if (clip.content.kind == tssn::ClipContent::Kind::Audio)
    clip.content.source = ids.sources.at(clip.content.source);
  if (clip.auto_name) {
    const std::uint64_t old = *clip.auto_name;
    clip.auto_name.reset();
    if (const auto known = ids.auto_names.find(old); known != ids.auto_names.end()) {
      clip.auto_name = known->second;
    } else if (const auto rule = other.auto_names.find(old); rule != other.auto_names.end()) {
      auto key = next_import_id(session);
      if (!key) return std::unexpected(key.error());
      tssn::AutoName copy = rule->second;
      copy.id = fresh_auto_name_id(session);
      session.auto_names.insert_or_assign(*key, std::move(copy));
      ids.auto_names.emplace(old, *key);
      clip.auto_name = *key;
    }
  }
  if (clip.group) {
    auto group = renumbered(session, ids.groups, *clip.group);
    if (!group) return std::unexpected(group.error());
    clip.group = *group;
  }
  if (clip.loop_id) {
    auto loop = renumbered(session, ids.loops, *clip.loop_id);
    if (!loop) return std::unexpected(loop.error());
    clip.loop_id = *loop;
  }
  return {};
}

// A clip comes along only with its media: a video clip's movie stays behind, and so does an
// audio clip whose source the other document does not hold.
bool clip_comes_along(const tssn::Clip& clip, const ImportIds& ids) {
  switch (clip.content.kind) {
    case tssn::ClipContent::Kind::Audio:
      return ids.sources.contains(clip.content.source);
    case tssn::ClipContent::Kind::Midi:
      return true;
    case tssn::ClipContent::Kind::Video:
      return false;
  }
  return false;
}

// A bus reference of the other session as one to the open session's bus of the same name,
// made with the other bus's format when there is none; a bus the other session lacks is none.
std::expected<void, CommandError> map_bus_target(tssn::Session& session, const tssn::Session& other,
                                                 tssn::OutputTarget& target) {
  if (target.kind != tssn::OutputTarget::Kind::Bus) return {};
  const auto bus = std::ranges::find(other.busses, target.bus, &tssn::Bus::id);
  if (bus == other.busses.end()) {
    target = tssn::OutputTarget::none();
    return {};
  }
  auto id = tssn::ensure_bus(session, bus->name, bus->format);
  if (!id) return std::unexpected(CommandError::failed(std::move(id.error())));
  target.bus = *id;
  return {};
}

// Gives `track` the open session's identifiers, name and buses and puts it above the first
// Master track. Gives its new id.
std::expected<std::uint64_t, CommandError> place_imported_track(tssn::Session& session,
                                                                const tssn::Session& other,
                                                                tssn::Track track, ImportIds& ids) {
  track.folder.reset();
  track.mixer.vca.reset();
  auto id = next_import_id(session);
  if (!id) return std::unexpected(id.error());
  track.id = *id;
  track.name = tssn::unique_track_name(session, track.name);
  for (tssn::Playlist& playlist : track.playlists) {
    std::vector<tssn::Clip> clips;
    for (const tssn::Clip& clip : std::as_const(playlist.clips)) {
      if (!clip_comes_along(clip, ids)) continue;
      tssn::Clip copy = clip;
      if (auto renamed = renumber_clip(session, other, copy, ids); !renamed)
        return std::unexpected(renamed.error());
      clips.push_back(std::move(copy));
    }
    playlist.clips = std::move(clips);
  }
  if (track.instrument && track.instrument->sample) {
    const auto mapped = ids.sources.find(*track.instrument->sample);
    track.instrument->sample =
        mapped == ids.sources.end() ? std::nullopt : std::optional<std::uint64_t>(mapped->second);
  }
  tssn::Mixer& mixer = track.mixer;
  if (auto done = map_bus_target(session, other, mixer.input); !done)
    return std::unexpected(done.error());
  if (auto done = map_bus_target(session, other, mixer.output); !done)
    return std::unexpected(done.error());
  for (auto& slot : mixer.sends) {
    if (!slot) continue;
    if (auto done = map_bus_target(session, other, slot->target); !done)
      return std::unexpected(done.error());
  }
  const auto master =
      std::ranges::find(std::as_const(session.tracks), tssn::TrackKind::Master, &tssn::Track::kind);
  session.tracks.insert(master, std::move(track));
  return *id;
}

}  // namespace

SetupOutcome import_session_data_command(Engine& engine, const Json& params) {
  const auto path_param = param_str(params, "path");
  if (!path_param || base::trim_unicode_whitespace(*path_param).empty())
    return std::unexpected(import_data_refusal("`path` required"));
  const std::string path(*path_param);
  auto other = read_session_for_import(path);
  if (!other) return std::unexpected(other.error());
  auto chosen = chosen_import_tracks(*other, params, path);
  if (!chosen) return std::unexpected(chosen.error());
  const std::vector<std::uint64_t> used = used_source_ids(*chosen);
  const std::uint32_t rate = engine.session().sample_rate;

  tssn::Session& session = engine.session_mut();
  ImportIds ids;
  auto sources = import_sources(session, *other, used, path, rate, ids.sources);
  if (!sources) return std::unexpected(sources.error());
  std::vector<std::uint64_t> new_tracks;
  for (tssn::Track& track : *chosen) {
    auto id = place_imported_track(session, *other, std::move(track), ids);
    if (!id) return std::unexpected(id.error());
    new_tracks.push_back(*id);
  }
  session.edit.selected_tracks = new_tracks;

  Json result = Json::object();
  add_field(result, "missing", std::span<const std::string>(sources->missing));
  add_field(result, "sources", sources->count);
  add_field(result, "tracks", std::span<const std::uint64_t>(new_tracks));
  return result;
}

}  // namespace tessaphon::engine
