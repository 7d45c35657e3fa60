#include "tessaphon/engine/io/recording_helpers.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/engine/io/take_paths.hpp"

namespace tessaphon::engine {

namespace {

// The first input channel (from 0) that an input name starts at: the number after the first
// "In " up to a "-" or a blank. Anything that is not a usable number starts at channel 0.
std::size_t first_input_channel(std::string_view name) {
  const std::size_t in = name.find("In ");
  if (in == std::string_view::npos) return 0;
  std::string_view digits = name.substr(in + 3);
  digits = digits.substr(0, std::min(digits.find('-'), digits.find(' ')));
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::size_t number = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
      number == 0)
    return 0;
  return number - 1;
}

}  // namespace

std::vector<std::size_t> input_channel_map(const tssn::OutputTarget& input,
                                           tssn::ChannelFormat format, std::size_t input_count) {
  const std::size_t channels = input_channel_count(format);
  if (input.kind == tssn::OutputTarget::Kind::None)
    return std::vector<std::size_t>(channels, kNoChannel);
  const std::size_t first =
      input.kind == tssn::OutputTarget::Kind::Hardware ? first_input_channel(input.hardware) : 0;
  const std::size_t count = std::max<std::size_t>(input_count, 1);
  std::vector<std::size_t> map;
  map.reserve(channels);
  for (std::size_t i = 0; i < channels; ++i) {
    const std::size_t channel = first > kNoChannel - i ? kNoChannel : first + i;
    map.push_back(channel % count);
  }
  return map;
}

std::expected<std::vector<TakePlan>, std::string> record_take_plan(
    const tssn::Session& session, const std::filesystem::path& session_folder,
    std::size_t input_count, std::uint64_t first_take) {
  std::vector<TakePlan> plans;
  for (const auto& track : session.tracks) {
    if (!track.mixer.record_arm || track.kind != tssn::TrackKind::Audio || track.inactive) continue;
    auto path = free_take_file_path(session_folder, track, first_take);
    if (!path) return std::unexpected(std::move(path.error()));
    plans.push_back({input_channel_map(track.mixer.input, track.format, input_count),
                     std::move(*path), track.id});
  }
  return plans;
}

std::vector<std::uint64_t> expand_edit_groups(std::span<const tssn::Group> groups,
                                              const std::set<std::uint64_t>& tracks) {
  std::vector<std::uint64_t> members;
  for (const auto& group : groups) {
    if (!group.edit || !group.active) continue;
    const bool touched = std::any_of(group.members.begin(), group.members.end(),
                                     [&](std::uint64_t id) { return tracks.contains(id); });
    if (touched) members.insert(members.end(), group.members.begin(), group.members.end());
  }
  return members;
}

std::vector<std::vector<std::pair<std::string, double>>> clip_effect_values(
    std::span<const tssn::Clip> clips, const std::map<std::string, double, std::less<>>& values) {
  std::vector<std::vector<std::pair<std::string, double>>> out;
  out.reserve(clips.size());
  for (const auto& clip : clips) {
    // The full stop after the id keeps clip 1 from taking the values of clip 12.
    const std::string prefix = fmt::format("clip_fx.{}.", clip.id);
    auto& entries = out.emplace_back();
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.starts_with(prefix);
         ++it) {
      entries.emplace_back(it->first, it->second);
    }
  }
  return out;
}

std::vector<std::uint64_t> audio_clip_sources(const tssn::TrackList& tracks) {
  std::vector<std::uint64_t> sources;
  for (const auto& track : tracks) {
    for (const auto& playlist : track.playlists) {
      for (const auto& clip : playlist.clips) {
        if (clip.content.kind == tssn::ClipContent::Kind::Audio)
          sources.push_back(clip.content.source);
      }
    }
  }
  return sources;
}

std::vector<std::int64_t> free_boundaries(std::span<const tssn::Range> ranges,
                                          std::span<const std::int64_t> region_starts,
                                          std::span<const std::int64_t> region_ends) {
  const auto is_free = [&](std::int64_t position) {
    // The last region that starts below the position.
    const auto after = std::lower_bound(region_starts.begin(), region_starts.end(), position);
    if (after == region_starts.begin()) return true;
    const auto index = static_cast<std::size_t>(after - region_starts.begin()) - 1;
    return index >= region_ends.size() || position >= region_ends[index];
  };
  std::vector<std::int64_t> out;
  for (const auto& range : ranges) {
    if (is_free(range.start)) out.push_back(range.start);
    if (is_free(range.end)) out.push_back(range.end);
  }
  return out;
}

std::optional<std::pair<std::uint64_t, std::size_t>> largest_count(
    const std::map<std::uint64_t, std::size_t>& counts) {
  std::optional<std::pair<std::uint64_t, std::size_t>> best;
  for (const auto& [id, count] : counts) {
    if (!best || count >= best->second) best = {id, count};
  }
  return best;
}

std::string aaf_record_label(std::optional<std::string_view> name, std::string_view mob_id) {
  return fmt::format("({}, {})", name.value_or(""), mob_id);
}

}  // namespace tessaphon::engine
