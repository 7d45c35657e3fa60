#pragma once
// Offline processing of whole clips: running a plug-in over every channel with its latency taken
// out, linked normalisation, and the peak of a set of samples.
#include <cstddef>
#include <span>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::dsp {

// `count` zeroed buffers of `length` samples each.
std::vector<std::vector<float>> zeroed_channels(std::size_t count, std::size_t length);

// Prepares and resets `plugin` for the channels at `rate`, then feeds it the channels in blocks of
// at most 1024 frames (zeros past each channel's end and for the latency) and returns one buffer
// per channel, each as long as the longest input, aligned with the input. Samples that come out
// as NaN or infinity are written as 0. The plug-in's tail is not rendered.
std::vector<std::vector<float>> render_through_plugin(std::span<const std::vector<float>> channels,
                                                      PluginInstance& plugin, float rate);

// Scales every channel by one gain so the loudest sample reaches `target_db` (NaN as 0 dB, held
// to -144..24 dB; -144 silences). Silence is left as it is.
void normalize_channels(std::span<std::vector<float>> channels, float target_db);

// The largest magnitude among the finite samples; 0 when there is none.
float peak_abs_f32(std::span<const float> samples);

}  // namespace tessaphon::dsp
