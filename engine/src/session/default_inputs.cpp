#include "tessaphon/engine/session/default_inputs.hpp"

#include <algorithm>

#include <fmt/core.h>

namespace tessaphon::engine {

namespace {

bool lacks_input(const tssn::Track& track) {
  return track.kind == tssn::TrackKind::Audio &&
         track.mixer.input.kind == tssn::OutputTarget::Kind::None;
}

void give_default_input(tssn::Track& track) {
  if (!lacks_input(track)) return;
  track.mixer.input = tssn::OutputTarget::to_hardware(default_input_name(track.format));
}

}  // namespace

std::uint32_t input_channel_count(tssn::ChannelFormat format) {
  if (format.variant == tssn::ChannelVariant::Ambisonics) {
    const std::uint32_t order = std::clamp<std::uint32_t>(format.order, 1, 7);
    return (order + 1) * (order + 1);
  }
  return tssn::channel_count(format);
}

std::string default_input_name(tssn::ChannelFormat format) {
  if (format.variant == tssn::ChannelVariant::Mono) return "In 1";
  return fmt::format("In 1-{}", input_channel_count(format));
}

std::uint64_t assign_default_input(tssn::Session& session, std::uint64_t track_id) {
  if (auto* track =
          session.tracks.find_if([&](const tssn::Track& t) { return t.id == track_id; })) {
    give_default_input(*track);
  }
  return track_id;
}

void apply_default_inputs(tssn::Session& session) {
  if (session.edit.flags.contains(kNoneIsNoInput)) return;
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    // Tracks that keep their input stay shared with other copies of the session.
    if (lacks_input(std::as_const(session.tracks)[i])) give_default_input(session.tracks[i]);
  }
  session.edit.flags.emplace(kNoneIsNoInput);
}

}  // namespace tessaphon::engine
