#pragma once
// How recording starts on each armed track: the device channels it reads and the new take file
// it writes.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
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

}  // namespace tessaphon::engine
