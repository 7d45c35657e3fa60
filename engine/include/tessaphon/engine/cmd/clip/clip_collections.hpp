#pragma once
// List operations on clips that several clip and video commands share. Each takes its list by
// value: the elements move into the outputs (in input order) or are dropped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tessaphon/tssn/clip.hpp"

namespace tessaphon::engine {

struct ClipSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

struct ReplaceSplit {
  std::vector<tssn::Clip> set_aside;  // neighbours that return untouched after the placement
  std::vector<tssn::Clip> remaining;  // go back on the playlist before the placement
};

// Sorts the clips of a playlist for the replacement of clip `replaced` (dropped) by one spanning
// [new_start, new_end). A neighbour is set aside when it overlaps the old span's head and the head
// does not move earlier, or its tail and the tail does not move later; without an old span (the
// clip was not on the playlist) every other clip remains.
ReplaceSplit split_clips_for_replace(std::vector<tssn::Clip> clips, std::uint64_t replaced,
                                     std::optional<ClipSpan> old_span, std::int64_t new_start,
                                     std::int64_t new_end);

// The smallest start among the video clips, or none without one.
std::optional<std::int64_t> earliest_video_clip_start(std::span<const tssn::Clip> clips);

struct ClipsById {
  std::vector<tssn::Clip> listed;
  std::vector<tssn::Clip> others;
};
ClipsById split_clips_by_ids(std::vector<tssn::Clip> clips, const std::unordered_set<std::uint64_t>& ids);

// Takes entries off the front of `entries` up to and including the first whose name equals
// `name` byte for byte, and gives that one; the list is used up when none does.
template <class Value>
std::optional<std::pair<std::string, Value>> find_entry_by_name(std::vector<std::pair<std::string, Value>>& entries,
                                                                std::string_view name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first != name) continue;
    auto found = std::move(entries[i]);
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return found;
  }
  entries.clear();
  return std::nullopt;
}

}  // namespace tessaphon::engine
