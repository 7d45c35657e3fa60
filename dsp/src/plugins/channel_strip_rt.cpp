#include "channel_strip.hpp"

namespace tessaphon::dsp {
namespace {

enum class Stage { Gate, Compressor, Eq };

struct Route {
  std::size_t index;  // the strip's parameter
  Stage stage;
  std::string_view inner;
};

constexpr Route kRoutes[] = {
    {2, Stage::Gate, "threshold"},         {3, Stage::Gate, "range"},
    {4, Stage::Gate, "release"},           {6, Stage::Compressor, "threshold"},
    {7, Stage::Compressor, "ratio"},       {8, Stage::Compressor, "attack"},
    {9, Stage::Compressor, "release"},     {10, Stage::Compressor, "makeup"},
    {12, Stage::Eq, "hpf_on"},             {13, Stage::Eq, "hpf_freq"},
    {14, Stage::Eq, "low_shelf_gain"},     {15, Stage::Eq, "low_shelf_freq"},
    {16, Stage::Eq, "mid_gain"},           {17, Stage::Eq, "mid_freq"},
    {18, Stage::Eq, "mid_q"},              {19, Stage::Eq, "high_shelf_gain"},
    {20, Stage::Eq, "high_shelf_freq"},
};

enum StripParam : std::size_t { kInputGain = 0, kGateOn = 1, kCompOn = 5, kEqOn = 11, kOutputGain = 21 };

void glide_and_scale(ParamSmoother& gain, ChannelBuffers buffers, ProcessSpan span) {
  for (std::size_t i = 0; i < span.frames; ++i) {
    smoother_step_rt(gain);
    for (std::size_t c = 0; c < span.channels; ++c) buffers[c][i] *= gain.current;
  }
}

}  // namespace

void ChannelStripPlugin::route_rt(std::size_t index) {
  for (const Route& route : kRoutes) {
    if (route.index != index) continue;
    PluginInstance& stage = route.stage == Stage::Gate ? static_cast<PluginInstance&>(gate_)
                            : route.stage == Stage::Compressor ? static_cast<PluginInstance&>(compressor_)
                                                               : static_cast<PluginInstance&>(eq_);
    stage.set_param(route.inner, value(index));
  }
}

void ChannelStripPlugin::update_gains_rt() {
  set_target_if_finite(input_gain_, db_to_gain(value(kInputGain)));
  set_target_if_finite(output_gain_, db_to_gain(value(kOutputGain)));
}

void ChannelStripPlugin::params_changed(std::size_t index) {
  route_rt(index);
  update_gains_rt();
}

void ChannelStripPlugin::reset() {
  gate_.reset();
  compressor_.reset();
  eq_.reset();
  snap(input_gain_);
  snap(output_gain_);
}

float ChannelStripPlugin::gain_reduction_db() const {
  float reduction = 0.0f;
  if (toggle_on(kGateOn)) reduction += gate_.gain_reduction_db();
  if (toggle_on(kCompOn)) reduction += compressor_.gain_reduction_db();
  return reduction;
}

void ChannelStripPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  glide_and_scale(input_gain_, buffers, span);
  if (span.channels > 0) {
    if (toggle_on(kGateOn)) gate_.process(buffers, span.frames);
    if (toggle_on(kCompOn)) compressor_.process(buffers, span.frames);
    if (toggle_on(kEqOn)) eq_.process(buffers, span.frames);
  }
  glide_and_scale(output_gain_, buffers, span);
}

}  // namespace tessaphon::dsp
