#include "tessaphon/engine/core/target_gathering.hpp"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

bool contains(std::span<const std::uint64_t> ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::optional<std::uint64_t> json_id(const Json& value) {
  // A value built in memory from a signed integer is as good as a parsed unsigned one.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

std::vector<std::uint64_t> json_u64_list(const Json& array) {
  std::vector<std::uint64_t> ids;
  if (!array.is_array()) return ids;
  for (const auto& element : array) {
    if (const auto id = json_id(element)) ids.push_back(*id);
  }
  return ids;
}

std::vector<std::string> json_text_list(const Json& array) {
  std::vector<std::string> texts;
  if (!array.is_array()) return texts;
  for (const auto& element : array) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

std::vector<std::uint64_t> unique_json_ids(const Json& array) {
  std::vector<std::uint64_t> ids;
  std::unordered_set<std::uint64_t> seen;
  for (const auto id : json_u64_list(array)) {
    if (seen.insert(id).second) ids.push_back(id);
  }
  return ids;
}

std::vector<std::uint64_t> clips_under_selection(const tssn::TrackList& tracks,
                                                 std::span<const std::uint64_t> selected_tracks,
                                                 tssn::Range selection) {
  std::vector<std::uint64_t> ids;
  const bool range = selection.end > selection.start;
  for (const auto& track : tracks) {
    if (!contains(selected_tracks, track.id)) continue;
    for (const auto& clip : active_clips(track)) {
      const auto end = clip_end(clip);
      const bool taken =
          range ? end > clip.start && clip.start < selection.end && selection.start < end
                : clip.start <= selection.start && selection.start < end;
      if (taken) ids.push_back(clip.id);
    }
  }
  return ids;
}

std::vector<std::uint64_t> selected_tracks_in_order(
    const tssn::TrackList& tracks, std::span<const std::uint64_t> selected_tracks) {
  std::vector<std::uint64_t> ids;
  for (const auto& track : tracks) {
    if (contains(selected_tracks, track.id)) ids.push_back(track.id);
  }
  return ids;
}

}  // namespace tessaphon::engine
