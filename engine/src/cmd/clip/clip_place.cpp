#include "tessaphon/engine/cmd/clip/clip_place.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_moves.hpp"
#include "tessaphon/engine/edit/ripple.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kPlaceCommand = "clip.place_source";

CommandError place_refusal(std::string text) {
  return CommandError::bad_parameters(std::string(kPlaceCommand), std::move(text));
}

}  // namespace

std::expected<Json, CommandError> clip_place_source_command(Engine& engine, const Json& params) {
  const Json* given = param_get(params, "source");
  if (given == nullptr || !(given->is_number_unsigned() || (given->is_number_integer() && given->get<std::int64_t>() >= 0)))
    return std::unexpected(place_refusal("`source` id required"));
  const auto source_id = given->get<std::uint64_t>();
  const auto at = parse_position_arg(engine, kPlaceCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  const auto track_arg = resolve_track_arg(engine, kPlaceCommand, params, "track");
  if (!track_arg) return std::unexpected(track_arg.error());
  const auto& sources = engine.session().sources;
  const auto source = std::ranges::find(sources, source_id, &tssn::Source::id);
  if (source == sources.end()) return std::unexpected(place_refusal("no such audio file"));
  const std::string name = source->name;
  const std::uint64_t frames = source->frames;
  const std::uint16_t channels = source->channels;
  std::int64_t position = std::max<std::int64_t>(at->value_or(engine.session().edit.selection.start), 0);

  if (*track_arg) {
    const tssn::Track* track = tssn::find_track(engine.session().tracks, **track_arg);
    if (track == nullptr || track->kind != tssn::TrackKind::Audio)
      return std::unexpected(place_refusal("audio files go on audio tracks"));
  }

  tssn::Session& session = engine.session_mut();
  std::uint64_t track_id = 0;
  if (*track_arg) {
    track_id = **track_arg;
  } else {
    const tssn::ChannelFormat format{channels <= 1 ? tssn::ChannelVariant::Mono : tssn::ChannelVariant::Stereo};
    auto added = tssn::add_track(session, tssn::TrackKind::Audio, format, name);
    if (!added) return std::unexpected(place_refusal(added.error()));
    track_id = *added;
    assign_default_input(session, track_id);
  }
  const std::int64_t length = static_cast<std::int64_t>(std::clamp<std::uint64_t>(frames, 1, std::uint64_t{1} << 40));
  if (session.edit.edit_mode == tssn::EditMode::Shuffle) {
    position = nearest_clip_boundary(session, track_id, position, {});
    if (auto room = make_room(session, track_id, position, length); !room)
      return std::unexpected(place_refusal(room.error()));
  }
  const auto clip_id = tssn::allocate_id(session);
  if (!clip_id) return std::unexpected(place_refusal(clip_id.error()));
  tssn::Clip clip;
  clip.id = *clip_id;
  clip.name = name;
  clip.start = position;
  clip.length = length;
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = source_id;
  clip.fade_in.len = 0;
  clip.fade_out.len = 0;
  place_clip_on_track(session, track_id, std::move(clip));
  return Json{{"clip", *clip_id}, {"track", track_id}};
}

}  // namespace tessaphon::engine
