#include "tessaphon/engine/session/track_lists.hpp"

#include <algorithm>

#include "tessaphon/engine/session/track_queries.hpp"

namespace tessaphon::engine {

namespace {

struct BuiltinCategory {
  std::string_view plugin;
  std::uint8_t category;
};

// The built-in plug-ins in the order of their descriptor list.
constexpr BuiltinCategory kBuiltins[] = {
    {"eq_1band", 0},          {"eq_7band", 0},      {"compressor", 1},       {"expander_gate", 1},
    {"de_esser", 1},          {"maximizer", 1},     {"channel_strip", 1},    {"room_reverb", 3},
    {"plate_reverb", 3},      {"mod_delay", 4},     {"auto_pan", 5},         {"chorus", 5},
    {"flanger", 5},           {"phaser", 5},        {"ring_mod", 5},         {"freq_shifter", 5},
    {"saturator", 6},         {"lofi", 6},          {"rectifier", 6},        {"subharmonic", 6},
    {"pitch_shifter", 2},     {"time_shift", 9},    {"gain", 9},             {"trim", 9},
    {"invert", 9},            {"dc_offset_removal", 9}, {"signal_generator", 9}, {"dither", 7},
    {"subtractive_synth", 8}, {"drum_synth", 8},    {"sampler", 8},
};

const tssn::Track* first_with_id(const tssn::Session& session, std::uint64_t id) {
  for (const auto& track : session.tracks) {
    if (track.id == id) return &track;
  }
  return nullptr;
}

bool visible(const tssn::Session& session, const tssn::Track& track) {
  if (track.hidden) return false;
  const tssn::Track* current = &track;
  for (std::size_t step = 0; step < kFolderDepth; ++step) {
    if (!current->folder) return true;
    const auto* folder = first_with_id(session, *current->folder);
    if (folder == nullptr) return true;
    if (!folder->folder_open) return false;
    current = folder;
  }
  return false;
}

}  // namespace

std::vector<const tssn::Track*> visible_tracks(const tssn::Session& session, bool only_visible) {
  std::vector<const tssn::Track*> tracks;
  for (const auto& track : session.tracks) {
    if (!only_visible || visible(session, track)) tracks.push_back(&track);
  }
  return tracks;
}

std::vector<const tssn::Track*> midi_tracks(const tssn::Session& session,
                                            std::optional<std::span<const std::uint64_t>> requested) {
  std::vector<const tssn::Track*> tracks;
  for (const auto& track : session.tracks) {
    const bool midi = track.kind == tssn::TrackKind::Midi || track.kind == tssn::TrackKind::Instrument;
    if (midi && (!requested || std::ranges::count(*requested, track.id) != 0)) tracks.push_back(&track);
  }
  return tracks;
}

std::vector<const tssn::Track*> selected_tracks_in_order(const tssn::Session& session) {
  std::vector<const tssn::Track*> tracks;
  for (const auto& track : session.tracks) {
    if (std::ranges::count(session.edit.selected_tracks, track.id) != 0) tracks.push_back(&track);
  }
  return tracks;
}

std::vector<std::pair<std::uint64_t, tssn::OutputTarget>> record_armed_midi_inputs(const tssn::Session& session) {
  std::vector<std::pair<std::uint64_t, tssn::OutputTarget>> inputs;
  for (const auto& track : session.tracks) {
    const bool midi = track.kind == tssn::TrackKind::Midi || track.kind == tssn::TrackKind::Instrument;
    if (midi && track.mixer.record_arm && !track.inactive) inputs.emplace_back(track.id, track.mixer.input);
  }
  return inputs;
}

std::vector<std::pair<std::uint64_t, tssn::TrackHeight>> track_heights(const tssn::Session& session,
                                                                       std::span<const std::uint64_t> ids) {
  std::vector<std::pair<std::uint64_t, tssn::TrackHeight>> heights;
  for (const auto& track : session.tracks) {
    if (!track.hidden && std::ranges::count(ids, track.id) != 0) heights.emplace_back(track.id, track.height);
  }
  return heights;
}

std::vector<std::pair<std::uint64_t, std::string>> stem_tracks(const tssn::Session& session) {
  std::vector<std::pair<std::uint64_t, std::string>> stems;
  for (const auto& track : session.tracks) {
    const bool kind = track.kind == tssn::TrackKind::Audio || track.kind == tssn::TrackKind::Midi ||
                      track.kind == tssn::TrackKind::Instrument;
    if (kind && !track.inactive && !track.mixer.mute) stems.emplace_back(track.id, track.name);
  }
  return stems;
}

std::vector<std::size_t> track_indices(const tssn::Session& session, std::span<const std::uint64_t> ids) {
  std::vector<std::size_t> indices;
  for (const auto id : ids) {
    const auto found = std::find_if(session.tracks.begin(), session.tracks.end(),
                                    [&](const tssn::Track& t) { return t.id == id; });
    if (found != session.tracks.end()) indices.push_back(static_cast<std::size_t>(found - session.tracks.begin()));
  }
  return indices;
}

std::uint8_t builtin_category(std::string_view plugin) {
  for (const auto& builtin : kBuiltins) {
    if (builtin.plugin == plugin) return builtin.category;
  }
  return 255;
}

}  // namespace tessaphon::engine
