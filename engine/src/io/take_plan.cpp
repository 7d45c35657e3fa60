#include "tessaphon/engine/io/take_plan.hpp"

#include <algorithm>
#include <charconv>

#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"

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
  // Two tracks whose names make one stem would otherwise record into one file.
  std::vector<std::filesystem::path> planned;
  for (const auto& track : session.tracks) {
    if (!track.mixer.record_arm || track.kind != tssn::TrackKind::Audio || track.inactive) continue;
    auto path = free_take_file_path(session_folder, track, first_take, planned);
    if (!path) return std::unexpected(std::move(path.error()));
    planned.push_back(*path);
    plans.push_back({input_channel_map(track.mixer.input, track.format, input_count),
                     std::move(*path), track.id});
  }
  return plans;
}

}  // namespace tessaphon::engine
