#pragma once
// Questions about the clips on the timeline: which ids exist, which clips play given sources,
// which sources tracks need, which loaded audio lies under clips, and which parts of a playlist a
// Strip Silence pass touches, and the clip group most clips share. Pure reads of the session.
#include <cstdint>
#include <memory>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tessaphon/engine/edit/list_pruning.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Every clip id of every playlist of every track, in track, playlist and clip order.
std::vector<std::uint64_t> all_timeline_clip_ids(const tssn::TrackList& tracks);
// The audio clips, on any playlist, that play one of `sources` (by ascending source id).
std::vector<std::uint64_t> clips_using_sources(const IdSet& sources, const tssn::TrackList& tracks);
// The source of every audio clip on every playlist of the tracks, repeats kept.
std::vector<std::uint64_t> audio_source_ids(const tssn::TrackList& tracks);

// A handle per audio clip whose source has loaded audio, in clip order; it does not keep the audio
// alive.
std::vector<std::weak_ptr<const tssn::SourceAudio>> loaded_audio_handles(
    std::span<const tssn::Clip> clips, const tssn::Session& session);
// The audio clips lying wholly inside the range, both ends included.
std::vector<const tssn::Clip*> audio_clips_within(std::span<const tssn::Clip> clips,
                                                  tssn::Range range);
// (lo, hi) of each unmuted audio clip's part inside the range, when not empty.
std::vector<std::pair<std::int64_t, std::int64_t>> audio_spans_within(
    std::span<const tssn::Clip> clips, tssn::Range range);
// The clips that stay after a Strip Silence pass replaced `replaced` and, with a range, the audio
// clips wholly inside it.
std::vector<const tssn::Clip*> clips_remaining_after_strip(std::span<const tssn::Clip> clips,
                                                           const IdSet& replaced,
                                                           std::optional<tssn::Range> range);

// The same walk as `audio_source_ids`, under the name the recording end knows it by.
std::vector<std::uint64_t> audio_clip_sources(const tssn::TrackList& tracks);

// The entry with the largest count; on a tie the larger id. None for an empty map.
std::optional<std::pair<std::uint64_t, std::size_t>> largest_count(
    const std::map<std::uint64_t, std::size_t>& counts);

}  // namespace tessaphon::engine
