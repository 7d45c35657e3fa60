#include "tessaphon/mix/clip_render.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tessaphon/mix/gain_ramp.hpp"
#include "tessaphon/tssn/clip_gain.hpp"

namespace tessaphon::mix {

namespace {

constexpr std::int64_t kSegment = 32;

std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
  return r;
}

float source_sample(const std::vector<float>& channel, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= channel.size()) return 0.0f;
  return channel[static_cast<std::size_t>(index)];
}

struct Prefix {
  char text[64];
  std::size_t length = 0;
  std::string_view view() const { return {text, length}; }
};

Prefix make_prefix(std::string_view head, std::uint64_t id, std::string_view tail) {
  Prefix p;
  std::copy(head.begin(), head.end(), p.text);
  auto [end, ec] = std::to_chars(p.text + head.size(), p.text + sizeof(p.text), id);
  (void)ec;
  p.length = static_cast<std::size_t>(end - p.text);
  std::copy(tail.begin(), tail.end(), p.text + p.length);
  p.length += tail.size();
  return p;
}

void want_instance(dsp::PluginBox& slot, bool wanted, std::string_view id, const ClipEffectState& state,
                   HandBack* hand_back) {
  if (!wanted) {
    if (slot && hand_back != nullptr) {
      hand_back->push_back(std::move(slot));
    }
    slot.reset();
    return;
  }
  if (slot) return;
  slot = dsp::create_builtin_plugin(id);
  if (!slot) return;
  slot->prepare(1024, 2, 48000.0f);
  slot->prepare(16384, std::max<std::uint64_t>(state.channels, 1), state.sample_rate);
}

void send_if_changed(dsp::PluginInstance* instance, std::string_view id, float value) {
  if (instance == nullptr) return;
  const auto current = instance->param(id);
  if (current && *current == value) return;
  instance->set_param(id, value);
}

}  // namespace

void render_audio_clip(const tssn::Session& session, const tssn::Clip& clip, std::int64_t start, std::uint64_t frames,
                       std::span<std::vector<float>> targets) {
  if (clip.content.kind != tssn::ClipContent::Kind::Audio) return;
  const std::int64_t cycle_end = sat_add(start, static_cast<std::int64_t>(std::min<std::uint64_t>(frames, INT64_MAX)));
  const std::int64_t from = std::max(start, clip.start);
  const std::int64_t to = std::min(sat_add(clip.start, clip.length), cycle_end);
  if (from >= to) return;
  const auto found = session.source_audio.find(clip.content.source);
  if (found == session.source_audio.end() || !found->second || found->second->channels.empty()) return;
  const auto& channels = found->second->channels;
  const double ratio = std::isfinite(clip.stretch) && clip.stretch > 0.0 ? clip.stretch : 1.0;
  const bool plain = std::fabs(ratio - 1.0) < 1e-9;
  const std::int64_t i_begin = from - start;
  const std::int64_t i_end = to - start;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const auto& src = channels[k % channels.size()];
    auto& dst = targets[k];
    for (std::int64_t i0 = i_begin; i0 < i_end; i0 += kSegment) {
      const std::int64_t i1 = std::min(i0 + kSegment, i_end);
      const float g0 = tssn::clip_gain_at(clip, start + i0 - clip.start);
      const float g1 = tssn::clip_gain_at(clip, std::min(start + i1 - 1 - clip.start, clip.length));
      const float d = static_cast<float>(std::max<std::int64_t>(i1 - i0 - 1, 1));
      for (std::int64_t i = i0; i < i1; ++i) {
        if (static_cast<std::uint64_t>(i) >= dst.size()) break;
        const float gain = g0 + (g1 - g0) * static_cast<float>(i - i0) / d;
        const std::int64_t e = start + i - clip.start;
        float value = 0.0f;
        if (plain) {
          value = source_sample(src, sat_add(e, clip.content.offset));
        } else {
          const double x = static_cast<double>(e) / ratio + static_cast<double>(clip.content.offset);
          const double n = std::floor(x);
          const auto ni = static_cast<std::int64_t>(n);
          const float s0 = source_sample(src, ni);
          const float s1 = source_sample(src, ni + 1);
          value = static_cast<float>(s0 + (s1 - s0) * (x - n));
        }
        dst[static_cast<std::size_t>(i)] += gain * value;
      }
    }
  }
}

std::optional<ClipEffectSettings> clip_effect_settings(const tssn::Session& session, std::uint64_t clip_id) {
  const auto& values = session.edit.values;
  if (values.empty()) return std::nullopt;
  const Prefix bypass = make_prefix("clip_fx.bypass.", clip_id, "");
  if (session.edit.flags.find(bypass.view()) != session.edit.flags.end()) return std::nullopt;
  const Prefix prefix = make_prefix("clip_fx.", clip_id, ".");
  auto first = values.lower_bound(prefix.view());
  if (first == values.end() || !first->first.starts_with(prefix.view())) return std::nullopt;
  auto last = first;
  while (last != values.end() && last->first.starts_with(prefix.view())) ++last;
  return ClipEffectSettings{first, last, prefix.length};
}

void apply_clip_effects(ClipEffectState& state, const ClipEffectSettings& settings, HandBack* hand_back) {
  state.gain_db = 0.0f;
  bool want_eq = false;
  bool want_comp = false;
  for (auto it = settings.first; it != settings.last; ++it) {
    const std::string_view name = std::string_view(it->first).substr(settings.prefix_length);
    if (name.size() >= 3 && name.starts_with("eq.")) want_eq = true;
    if (name.size() >= 5 && name.starts_with("comp.")) want_comp = true;
  }
  want_instance(state.eq, want_eq, "eq_7band", state, hand_back);
  want_instance(state.compressor, want_comp, "compressor", state, hand_back);
  for (auto it = settings.first; it != settings.last; ++it) {
    const std::string_view name = std::string_view(it->first).substr(settings.prefix_length);
    const auto value = static_cast<float>(it->second);
    if (name.size() >= 3 && name.starts_with("eq.")) {
      send_if_changed(state.eq.get(), name.substr(3), value);
    } else if (name.size() >= 5 && name.starts_with("comp.")) {
      send_if_changed(state.compressor.get(), name.substr(5), value);
    } else if (name == "gain") {
      state.gain_db = std::isnan(value) ? 0.0f : std::clamp(value, -144.0f, 24.0f);
    }
  }
}

void process_clip_effects(ClipEffectState& state, std::span<std::vector<float>> buffers, std::uint64_t frames) {
  if (state.eq) state.eq->process(buffers, frames);
  if (state.compressor) state.compressor->process(buffers, frames);
  const float g = state.gain_db;
  if (std::fabs(g) > 1e-6f) {
    const float gain = g <= -144.0f ? 0.0f : db_to_gain(g);
    for (auto& b : buffers) {
      const std::size_t n = std::min<std::size_t>(b.size(), frames);
      for (std::size_t i = 0; i < n; ++i) b[i] *= gain;
    }
  }
}

}  // namespace tessaphon::mix
