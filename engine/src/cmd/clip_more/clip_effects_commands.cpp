#include "tessaphon/engine/cmd/clip_more/clip_effects_commands.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/io/render/track_renders.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::size_t kMaxEffectNameLength = 64;

// Keys are ordered, so a clip's values form one run starting at its prefix.
template <class Map>
auto clip_effect_run(Map& values, const std::string& prefix) {
  const auto first = values.lower_bound(prefix);
  auto last = first;
  while (last != values.end() && last->first.starts_with(prefix)) ++last;
  return std::pair{first, last};
}

}  // namespace

std::string clip_effects_prefix(std::uint64_t clip) { return fmt::format("clip_fx.{}.", clip); }
std::string clip_effects_bypass_flag(std::uint64_t clip) { return fmt::format("clip_fx.bypass.{}", clip); }

std::size_t remove_clip_effects(tssn::EditState& edit, std::uint64_t clip) {
  const auto [first, last] = clip_effect_run(edit.values, clip_effects_prefix(clip));
  const auto removed = static_cast<std::size_t>(std::distance(first, last));
  edit.values.erase(first, last);
  edit.flags.erase(clip_effects_bypass_flag(clip));
  return removed;
}

std::expected<Json, CommandError> clip_effects_set_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "clip.effects_set";
  const auto clips = resolve_clips(engine, args);
  const Json* params = param_get(args, "params");
  if (params == nullptr || !params->is_object()) {
    return std::unexpected(command_error(kName, "`params` must be an object of numbers"));
  }
  std::vector<std::pair<std::string, double>> collected;
  for (const auto& [key, value] : params->items()) {
    if (!value.is_number()) continue;
    double number = value.get<double>();
    if (!std::isfinite(number)) continue;
    const std::string name = key.substr(0, kMaxEffectNameLength);
    if (name == "gain") number = std::clamp(number, -144.0, 24.0);
    collected.emplace_back(name, number);
  }
  auto& edit = engine.session_mut().edit;
  for (const auto clip : clips) {
    for (const auto& [name, number] : collected) edit.values.insert_or_assign(clip_effects_prefix(clip) + name, number);
  }
  Json answer = Json::object();
  add_field(answer, "clips", static_cast<std::uint64_t>(clips.size()));
  add_field(answer, "params", static_cast<std::uint64_t>(collected.size()));
  return answer;
}

std::expected<Json, CommandError> clip_effects_bypass_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "clip.effects_bypass";
  const auto clips = resolve_clips(engine, args);
  if (clips.empty()) return std::unexpected(command_error(kName, "select a clip"));
  auto& edit = engine.session_mut().edit;
  const Json* value = param_get(args, "value");
  const bool bypass = value != nullptr && value->is_boolean()
                          ? value->get<bool>()
                          : std::ranges::any_of(clips, [&](std::uint64_t clip) {
                              return !edit.flags.contains(clip_effects_bypass_flag(clip));
                            });
  for (const auto clip : clips) {
    if (bypass) {
      edit.flags.insert(clip_effects_bypass_flag(clip));
    } else {
      edit.flags.erase(clip_effects_bypass_flag(clip));
    }
  }
  Json answer = Json::object();
  add_field(answer, "bypass", bypass);
  add_field(answer, "clips", static_cast<std::uint64_t>(clips.size()));
  return answer;
}

std::expected<Json, CommandError> clip_effects_render_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "clip.effects_render";
  std::uint64_t rendered = 0;
  for (const auto id : resolve_clips(engine, args)) {
    const auto done = render_clip_in_place(engine, kName, id);
    if (!done) return std::unexpected(done.error());
    rendered += *done;
    auto& session = engine.session_mut();
    remove_clip_effects(session.edit, id);
    for (auto& track : session.tracks) {
      if (track.active_playlist >= track.playlists.size()) continue;
      const auto& read = track.playlists[track.active_playlist].clips.get();
      if (std::ranges::find(read, id, &tssn::Clip::id) == read.end()) continue;
      for (auto& clip : track.playlists[track.active_playlist].clips.mut()) {
        if (clip.id != id) continue;
        clip.fade_in.len = std::min(clip.fade_in.len, clip.length);
        clip.fade_out.len = std::min(clip.fade_out.len, clip.length);
      }
      break;
    }
  }
  Json answer = Json::object();
  add_field(answer, "rendered", rendered);
  return answer;
}

std::expected<Json, CommandError> clip_effects_transfer(Engine& engine, const Json& args, bool copy, bool remove,
                                                        std::string_view command) {
  const auto clips = resolve_clips(engine, args);
  if (clips.empty()) return std::unexpected(command_error(command, "select a clip"));
  if (copy) {
    const std::string prefix = clip_effects_prefix(clips.front());
    const auto& values = engine.session().edit.values;
    std::vector<std::pair<std::string, double>> pairs;
    const auto [first, last] = clip_effect_run(values, prefix);
    for (auto it = first; it != last; ++it) pairs.emplace_back(it->first.substr(prefix.size()), it->second);
    if (pairs.empty()) return std::unexpected(command_error(command, "the clip has no clip effects"));
    engine.clipboard = Clipboard{};
    engine.clipboard.clip_effects = std::move(pairs);
  }
  std::uint64_t removed = 0;
  if (remove) {
    auto& edit = engine.session_mut().edit;
    for (const auto clip : clips) removed += remove_clip_effects(edit, clip);
  }
  Json answer = Json::object();
  add_field(answer, "clips", static_cast<std::uint64_t>(clips.size()));
  add_field(answer, "copied", static_cast<std::uint64_t>(engine.clipboard.clip_effects.size()));
  add_field(answer, "removed", removed);
  return answer;
}

}  // namespace tessaphon::engine
