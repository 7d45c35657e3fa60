#pragma once
// Audio clips into channel buffers (gain envelope, fades, stretch) and the per-clip EQ,
// compressor and gain kept in the edit state as "clip_fx.<clip id>.<name>" values.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/mix/insert_slot.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

// Adds the clip's samples of [start, start + frames) into the targets.
void render_audio_clip(const tssn::Session& session, const tssn::Clip& clip, std::int64_t start, std::uint64_t frames,
                       std::span<std::vector<float>> targets);

// The settings of one clip: a range of the edit state's values, each name being the key without
// "clip_fx.<id>.".
struct ClipEffectSettings {
  using Iterator = std::map<std::string, double, std::less<>>::const_iterator;
  Iterator first;
  Iterator last;
  std::size_t prefix_length = 0;
};
// None when the clip has no settings or its effects are bypassed.
std::optional<ClipEffectSettings> clip_effect_settings(const tssn::Session& session, std::uint64_t clip_id);

struct ClipEffectState {
  dsp::PluginBox eq;
  dsp::PluginBox compressor;
  std::uint64_t channels = 1;
  float gain_db = 0.0f;
  float sample_rate = 48000.0f;
};

// Creates, updates or drops the EQ and compressor and sets the gain. Dropped instances go to
// `hand_back` when one is given (the real-time graph), so they are never freed on the audio thread.
void apply_clip_effects(ClipEffectState& state, const ClipEffectSettings& settings, HandBack* hand_back);

// Runs the state's EQ, compressor and gain over the first `frames` samples of the buffers.
void process_clip_effects(ClipEffectState& state, std::span<std::vector<float>> buffers, std::uint64_t frames);

}  // namespace tessaphon::mix
