#pragma once
// Clip-group files carry clips with the audio they play from one session into another: a JSON
// document ("tsgrp") of lanes of clips, starts relative to the group, and one 32-bit float WAV
// per audio source in the folder "{stem} Audio" beside it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/json_records.hpp"

namespace tessaphon::engine {

inline constexpr std::string_view kClipGroupFormat = "tessaphon.clipgroup";
inline constexpr std::size_t kClipGroupClipLimit = 10'000;

// The document text: indented by two spaces, members in their order, no final line feed.
std::expected<std::string, std::string> clip_group_text(const GroupFile& file);

// Writes the clips named by `clips` (those on an active playlist) to `path` ("tsgrp" added when
// its name has no extension). Gives the number of clips written.
std::expected<std::uint64_t, CommandError> export_clip_groups(const Engine& engine,
                                                              const std::vector<std::uint64_t>& clips,
                                                              std::string_view path);

// Reads the file and its audio, and only then adds the audio as sources and lays lane k onto the
// track at the target's position + k when that track can hold the lane, else onto a new track.
// Gives the new clips' ids, lane by lane.
std::expected<std::vector<std::uint64_t>, CommandError> import_clip_groups(Engine& engine, std::string_view path,
                                                                           std::optional<std::uint64_t> target,
                                                                           std::int64_t at);

}  // namespace tessaphon::engine
