#pragma once
// Copies that edit commands work on: clips picked from one playlist, clipboard lanes cut to fit,
// and the automation points, markers, notes and lanes of an edit range.
#include <cstdint>
#include <span>
#include <vector>

#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/sequence.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// Copies of the clips that pass `test`, in order.
template <class Test>
std::vector<tssn::Clip> clip_copies_where(std::span<const tssn::Clip> clips, Test&& test) {
  std::vector<tssn::Clip> copies;
  for (const auto& clip : clips) {
    if (test(clip)) copies.push_back(clip);
  }
  return copies;
}

// Clips of positive length that overlap a non-empty window [start, end).
std::vector<tssn::Clip> clips_overlapping_window(std::span<const tssn::Clip> clips, tssn::Range window);
// Listed clips that are neither time- nor edit-locked.
std::vector<tssn::Clip> listed_movable_clips(std::span<const tssn::Clip> clips, std::span<const std::uint64_t> ids);
std::vector<tssn::Clip> clips_except(std::span<const tssn::Clip> clips, std::uint64_t id);
std::vector<tssn::Clip> midi_clip_copies(std::span<const tssn::Clip> clips);
// Audio clips with a clip gain: a gain other than 0 dB (NaN counts) or envelope points.
std::vector<tssn::Clip> audio_clips_with_gain(std::span<const tssn::Clip> clips);

// The clipboard lane's clips (starts relative to the clipboard) that begin before the fill end
// `fill_end` when pasted at `at`; a clip reaching past it is shortened to end there (lengths held
// within 1 .. 2^40), its sync point and fades kept inside the new length.
std::vector<tssn::Clip> clip_copies_for_fill(std::span<const tssn::Clip> lane, std::int64_t at, std::int64_t fill_end);

// The points with range.start <= at < range.end, positions kept.
std::vector<tssn::AutomationPoint> points_in_range(std::span<const tssn::AutomationPoint> points, tssn::Range range);
// The same points with `at` made relative to the range's start.
std::vector<tssn::AutomationPoint> points_in_range_relative(std::span<const tssn::AutomationPoint> points,
                                                            tssn::Range range);
// The markers (kind Marker) starting in the range, their start and end made relative to its start.
std::vector<tssn::MemoryLocation> markers_in_range(std::span<const tssn::MemoryLocation> locations, tssn::Range range);
// The notes whose position is among the indices, in note order, each once.
std::vector<midi::Note> notes_at_indices(std::span<const midi::Note> notes, std::span<const std::uint64_t> indices);
// The parameters of the enabled lanes a glide or trim adjusts: never mutes; with `pan_only` pans
// alone.
std::vector<tssn::AutoParam> lanes_to_adjust(std::span<const tssn::AutomationLane> lanes, bool pan_only);

}  // namespace tessaphon::engine
