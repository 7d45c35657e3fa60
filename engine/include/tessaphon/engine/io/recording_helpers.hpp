#pragma once
// Walks over the session that recording, edit selection, clip regrouping, the edit core and the
// AAF import use to pick records and derive one result per record, in the records' order.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The channel of a track that records from no input.
inline constexpr std::size_t kNoChannel = std::numeric_limits<std::size_t>::max();

// How one armed track records: the device input channel of each of its channels, the new take
// file and the track.
struct TakePlan {
  std::vector<std::size_t> channel_map;
  std::filesystem::path path;
  std::uint64_t track = 0;
  friend bool operator==(const TakePlan&, const TakePlan&) = default;
};

// The device channels a track of `format` reads from `input`: from the first channel named by
// the input ("In 3-4" starts at channel 2; main, a bus or a name without a number at 0), one
// per track channel, wrapped at `input_count` (1 when it is 0). No input: `kNoChannel` each.
std::vector<std::size_t> input_channel_map(const tssn::OutputTarget& input,
                                           tssn::ChannelFormat format, std::size_t input_count);

// One plan per record-armed, active audio track, in track order, each with the first take file
// from `first_take` on that does not exist yet in `session_folder`/"Audio Files". A track whose
// 1,000 candidate names all exist refuses the whole plan: recording into an existing take would
// destroy it.
std::expected<std::vector<TakePlan>, std::string> record_take_plan(
    const tssn::Session& session, const std::filesystem::path& session_folder,
    std::size_t input_count, std::uint64_t first_take);

// The members of every active edit group that has a member in `tracks`, group by group, all
// members of each (those already in `tracks` too, repeats kept).
std::vector<std::uint64_t> expand_edit_groups(std::span<const tssn::Group> groups,
                                              const std::set<std::uint64_t>& tracks);

// For each clip, the edit values stored for its effects ("clip_fx.<clip id>.<parameter>"), as
// (key, value) in key order.
std::vector<std::vector<std::pair<std::string, double>>> clip_effect_values(
    std::span<const tssn::Clip> clips, const std::map<std::string, double, std::less<>>& values);

// The source of every audio clip of every playlist, in track, playlist and clip order.
std::vector<std::uint64_t> audio_clip_sources(const tssn::TrackList& tracks);

// For each range its start and then its end, each only when it is not strictly inside a region
// (regions sorted by start, given as parallel lists of starts and ends; a region's own start and
// end are free).
std::vector<std::int64_t> free_boundaries(std::span<const tssn::Range> ranges,
                                          std::span<const std::int64_t> region_starts,
                                          std::span<const std::int64_t> region_ends);

// The entry with the largest count; on a tie the larger id. None for an empty map.
std::optional<std::pair<std::uint64_t, std::size_t>> largest_count(
    const std::map<std::uint64_t, std::size_t>& counts);

// "(<name>, <MobID>)" for one AAF composition; an empty name when it has none.
std::string aaf_record_label(std::optional<std::string_view> name, std::string_view mob_id);

}  // namespace tessaphon::engine
