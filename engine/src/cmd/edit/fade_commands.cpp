#include "tessaphon/engine/cmd/edit/fade_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/fades.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

constexpr std::string_view kFadesCreate = "edit.fades_create";

Json fade_count_answer(std::string_view key, std::size_t count) {
  Json answer = Json::object();
  answer[std::string(key)] = count;
  return answer;
}

// A whole JSON number not below 0.
std::optional<std::uint64_t> whole_unsigned(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  }
  return std::nullopt;
}

// One fade of one clip, set exactly; the clip's position, its other fade and its locks are not
// looked at.
Result set_clip_fade(Engine& engine, const Json& args, tssn::FadeShape shape) {
  float curvature = 0.0f;
  if (const Json* given = param_get(args, "curvature"); given != nullptr) {
    const double value = given->is_number() ? given->get<double>() : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(value) || std::abs(value) > 1.0) {
      return std::unexpected(command_error(kFadesCreate, "curvature must be a finite number from -1 to 1"));
    }
    curvature = static_cast<float>(value);
  }
  for (const auto key : {"track", "tracks", "clips", "start", "end"}) {
    if (param_get(args, key) != nullptr) {
      return std::unexpected(command_error(kFadesCreate, "clip fades cannot also specify tracks or an edit range"));
    }
  }
  const auto id = whole_unsigned(param_get(args, "clip"));
  if (!id) return std::unexpected(command_error(kFadesCreate, "clip must be an id"));
  const auto side = param_str(args, "side");
  if (!side || (*side != "in" && *side != "out")) {
    return std::unexpected(command_error(kFadesCreate, "side must be in or out"));
  }
  const auto requested = whole_unsigned(param_get(args, "length"));
  if (!requested || *requested == 0 || *requested > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(command_error(kFadesCreate, "length must be a positive sample count"));
  }
  const auto found = tssn::find_clip_by_id(engine.session(), *id);
  if (!found) return std::unexpected(command_error(kFadesCreate, "clip not found"));
  const tssn::Clip& read = *found->clip;
  const std::int64_t room = std::min(read.length, base::saturating_sub(clip_end(read), read.start));
  if (room <= 0) return std::unexpected(command_error(kFadesCreate, "clip has no length"));
  const std::uint64_t track = found->track;
  tssn::Playlist* playlist = active_playlist_mut(engine.session_mut(), track);
  auto& clips = playlist->clips.mut();
  const auto clip = std::find_if(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return c.id == *id; });
  if (clip == clips.end()) return std::unexpected(command_error(kFadesCreate, "clip not found"));
  tssn::Fade& fade = *side == "in" ? clip->fade_in : clip->fade_out;
  fade = {std::min(static_cast<std::int64_t>(*requested), room), shape, curvature};
  return fade_count_answer("fades", 1);
}

// The fade from the start of the clip under the insertion point up to it, or from it to the
// clip's end.
Result fade_to_insertion(Engine& engine, const Json& args, bool to_start) {
  const auto tracks = resolve_tracks(engine, "edit.fade_to", args);
  if (!tracks) return std::unexpected(tracks.error());
  const std::int64_t insertion = engine.session().edit.selection.start;
  auto& session = engine.session_mut();
  std::size_t made = 0;
  for (const auto id : *tracks) {
    const tssn::Playlist* playlist = find_active_playlist(session, id);
    if (playlist == nullptr) continue;
    const auto under = std::find_if(playlist->clips.begin(), playlist->clips.end(), [&](const tssn::Clip& c) {
      return c.start <= insertion && insertion < clip_end(c);
    });
    if (under == playlist->clips.end()) continue;
    const std::int64_t from = to_start ? under->start : insertion;
    const std::int64_t to = to_start ? insertion : clip_end(*under);
    made += create_fades_in_range(session, id, from, to, tssn::FadeShape::EqualPower);
  }
  return fade_count_answer("fades", made);
}

}  // namespace

Result edit_fades_create_command(Engine& engine, const Json& args) {
  tssn::FadeShape shape = tssn::FadeShape::EqualPower;
  if (param_get(args, "shape") != nullptr) {
    const auto text = param_str(args, "shape");
    const auto parsed = text ? tssn::parse_fade_shape(*text) : std::nullopt;
    if (!parsed) {
      return std::unexpected(
          command_error(kFadesCreate, "shape must be linear|equal power|s-curve|exponential|logarithmic"));
    }
    shape = *parsed;
  }
  if (param_get(args, "clip") != nullptr || param_get(args, "side") != nullptr) {
    return set_clip_fade(engine, args, shape);
  }
  if (param_get(args, "curvature") != nullptr) {
    return std::unexpected(command_error(kFadesCreate, "curvature requires a clip and side"));
  }
  const auto tracks = resolve_tracks(engine, kFadesCreate, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kFadesCreate, args);
  if (!range) return std::unexpected(range.error());
  auto& session = engine.session_mut();
  std::size_t made = 0;
  for (const auto id : *tracks) made += create_fades_in_range(session, id, range->start, range->end, shape);
  if (made == 0) {
    return std::unexpected(
        command_error(kFadesCreate, "the selection must cover a clip start, end or the boundary between two clips"));
  }
  return fade_count_answer("fades", made);
}

Result edit_fades_delete_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.fades_delete";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kName, args);
  if (!range) return std::unexpected(range.error());
  auto& session = engine.session_mut();
  std::size_t deleted = 0;
  for (const auto id : *tracks) deleted += delete_fades_in_range(session, id, range->start, range->end);
  return fade_count_answer("deleted", deleted);
}

Result edit_fade_to_start_command(Engine& engine, const Json& args) { return fade_to_insertion(engine, args, true); }

Result edit_fade_to_end_command(Engine& engine, const Json& args) { return fade_to_insertion(engine, args, false); }

}  // namespace tessaphon::engine
