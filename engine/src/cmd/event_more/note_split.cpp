#include "tessaphon/engine/cmd/event_more/note_split.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kSplitNotesCommand = "event.select_split_notes";

std::optional<std::int64_t> pitch_arg(const Json& params, std::string_view key) {
  const auto number = finite_param_number(params, key);
  if (!number) return std::nullopt;
  return std::clamp<std::int64_t>(base::round_to_i64(*number), 0, 127);
}

struct MidiClipPlace {
  std::uint64_t clip = 0;
  std::uint64_t track = 0;
};

std::optional<MidiClipPlace> find_midi_clip(const tssn::Session& session, std::uint64_t id) {
  for (const tssn::Track& track : session.tracks) {
    for (const tssn::Clip& clip : active_clips(track)) {
      if (clip.id == id && clip.content.kind == tssn::ClipContent::Kind::Midi) return MidiClipPlace{id, track.id};
    }
  }
  return std::nullopt;
}

}  // namespace

EventMoreOutcome event_select_split_notes_command(Engine& engine, const Json& params) {
  const std::int64_t from = pitch_arg(params, "pitch_from").value_or(0);
  const std::int64_t to = pitch_arg(params, "pitch_to").value_or(127);
  const std::int64_t low = std::min(from, to);
  const std::int64_t high = std::max(from, to);
  bool split = false;
  if (const auto action = param_str(params, "action")) {
    if (*action == "split") {
      split = true;
    } else if (*action != "select") {
      return std::unexpected(
          CommandError::bad_parameters(std::string(kSplitNotesCommand), fmt::format("unknown action `{}`", *action)));
    }
  }
  std::vector<MidiClipPlace> places;
  for (const std::uint64_t id : resolve_clips(engine, params)) {
    if (auto place = find_midi_clip(engine.session(), id)) places.push_back(*place);
  }
  if (places.empty())
    return std::unexpected(CommandError::bad_parameters(std::string(kSplitNotesCommand), "select MIDI clips"));

  auto& session = engine.session_mut();
  const auto in_range = [&](const midi::Note& n) { return n.pitch >= low && n.pitch <= high; };
  std::uint64_t matched = 0;
  std::map<std::uint64_t, std::uint64_t> made;  // source track -> its split track
  for (const MidiClipPlace& place : places) {
    tssn::Clip* clip = tssn::find_active_clip(session, place.clip);
    auto& notes = clip->content.sequence.notes;
    const auto rest = std::stable_partition(notes.begin(), notes.end(), [&](const midi::Note& n) { return !in_range(n); });
    const std::vector<midi::Note> matching(rest, notes.end());
    matched += matching.size();
    if (!split || matching.empty()) continue;
    notes.erase(rest, notes.end());
    tssn::Clip copy = *clip;
    copy.content.sequence = {};
    copy.content.sequence.notes = matching;

    auto destination = made.find(place.track);
    if (destination == made.end()) {
      const std::string name = tssn::find_track(std::as_const(session.tracks), place.track)->name + " Split";
      const auto added = tssn::add_track(session, tssn::TrackKind::Midi, {tssn::ChannelVariant::Mono}, name);
      if (!added) return std::unexpected(CommandError::failed(added.error()));
      destination = made.emplace(place.track, *added).first;
    }
    const auto fresh = tssn::allocate_id(session);
    if (!fresh) return std::unexpected(CommandError::failed(fresh.error()));
    copy.id = *fresh;
    place_clip_on_track(session, destination->second, std::move(copy));
  }
  Json tracks = Json::array();
  for (const auto& [source, track] : made) tracks.push_back(track);
  Json result = Json::object();
  add_field(result, "matched", matched);
  add_field(result, "split", split);
  add_field(result, "tracks", std::move(tracks));
  return result;
}

}  // namespace tessaphon::engine
