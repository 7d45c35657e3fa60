#include "sampler.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::dsp {
namespace {

enum SamplerParam : std::size_t {
  kRootNote,
  kTranspose,
  kFineTune,
  kKeyTrack,
  kKeyLow,
  kKeyHigh,
  kVelLow,
  kVelHigh,
  kVelocity,
  kAttack,
  kDecay,
  kSustain,
  kRelease,
  kPlayMode,
  kStart,
  kLoopMode,
  kLoopStart,
  kLoopEnd,
  kLevel,
};

constexpr double kSixtyDb = 6.9077554;  // -ln(0.001): a fall of 60 dB

// Rounded half away from zero and held to lo..hi; a value that is not finite gives `lo`.
std::uint8_t rounded_byte(float value, float lo, float hi) {
  if (!std::isfinite(value)) return static_cast<std::uint8_t>(lo);
  return static_cast<std::uint8_t>(std::clamp(std::round(value), lo, hi));
}

float unit_fraction(float percent) {
  const float f = percent / 100.0f;
  return f > 0.0f ? std::min(f, 1.0f) : 0.0f;  // NaN lands on 0
}

// Per-frame factor that brings a level down by 60 dB over `frames`.
float sixty_db_coeff(double frames) {
  if (!std::isfinite(frames)) return 0.001f;
  return static_cast<float>(std::exp(-kSixtyDb / std::max(frames, 1.0)));
}

// Four-point Catmull-Rom read at `position`; samples at or past the end read as 0.
float read_interpolated(std::span<const float> x, double position) {
  const std::size_t idx = position > 0.0 ? static_cast<std::size_t>(position) : 0;
  const double t = position - static_cast<double>(idx);
  auto at = [&](std::size_t k) { return k < x.size() ? x[k] : 0.0f; };
  const float x0 = at(idx);
  if (t == 0.0) return x0;
  const float xm1 = idx == 0 ? at(0) : at(idx - 1);
  const float x1 = at(idx + 1);
  const float x2 = at(idx + 2);
  const float tf = static_cast<float>(t);
  return x0 + tf * (0.5f * (x1 - xm1) + tf * (xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2 +
                                              tf * (1.5f * (x0 - x1) + 0.5f * (x2 - xm1))));
}

}  // namespace

SamplerPlugin::SamplerPlugin() : StoredParamPlugin(descriptor_of(Builtin::Sampler)) {
  derive();
}

void SamplerPlugin::derive() {
  const float root = value(kRootNote);
  root_key_ =
      std::isfinite(root) ? std::clamp(std::round(static_cast<double>(root)), 0.0, 127.0) : 0.0;
  semitone_offset_ =
      static_cast<double>(value(kTranspose)) + static_cast<double>(value(kFineTune)) / 100.0;
  key_tracking_ = value(kKeyTrack) >= 0.5f;
  const std::uint8_t key_a = rounded_byte(value(kKeyLow), 0, 127),
                     key_b = rounded_byte(value(kKeyHigh), 0, 127);
  key_min_ = std::min(key_a, key_b);
  key_max_ = std::max(key_a, key_b);
  const std::uint8_t vel_a = rounded_byte(value(kVelLow), 1, 127),
                     vel_b = rounded_byte(value(kVelHigh), 1, 127);
  vel_min_ = std::min(vel_a, vel_b);
  vel_max_ = std::max(vel_a, vel_b);
  velocity_sens_ = unit_fraction(value(kVelocity));
  const float mode = value(kPlayMode);
  one_shot_ = std::isfinite(mode) && mode > 0.0f && std::round(mode) == 1.0f;
  start_frac_ = unit_fraction(value(kStart));
  const float loop = value(kLoopMode);
  const float loop_rounded = std::isfinite(loop) ? std::round(loop) : 0.0f;
  loop_kind_ = loop_rounded == 2.0f ? 2 : (loop_rounded == 1.0f ? 1 : 0);
  const double ls = unit_fraction(value(kLoopStart)), le = unit_fraction(value(kLoopEnd));
  loop_start_frac_ = std::min(ls, le);
  loop_end_frac_ = std::max(ls, le);

  const double rate = host_rate_;
  const double attack = static_cast<double>(value(kAttack)) * 0.001 * rate;
  attack_step_ = std::isfinite(attack) ? static_cast<float>(1.0 / std::max(attack, 1.0)) : 1.0f;
  decay_coeff_ = sixty_db_coeff(static_cast<double>(value(kDecay)) * 0.001 * rate);
  release_coeff_ = sixty_db_coeff(static_cast<double>(value(kRelease)) * 0.001 * rate);
  sustain_level_ = unit_fraction(value(kSustain));
  set_target_if_finite(level_, db_to_gain(value(kLevel)));
}

void SamplerPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  host_rate_ = sanitize_rate(rate);
  channel_count_ = kept_channels(channels);
  level_.coeff = time_constant_coeff(0.020f, host_rate_);
  derive();
  voices_.fill(SamplerVoice{});
  events_.clear();
  snap(level_);
}

void SamplerPlugin::reset() {
  voices_.fill(SamplerVoice{});
  events_.clear();
  snap(level_);
}

std::size_t SamplerPlugin::tail() const {
  double frames = static_cast<double>(value(kRelease)) * 0.001 * host_rate_;
  if (!(frames > 0.0) || !std::isfinite(frames)) frames = 0.0;
  if (one_shot_)
    frames += static_cast<double>(host_rate_) * static_cast<double>(sample_frames_) / source_rate_;
  return static_cast<std::size_t>(std::min(frames, 1e9));
}

void SamplerPlugin::note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) {
  // A zero velocity ends the note; queued as a note-off it keeps its place in a full queue.
  const std::uint8_t kind = velocity == 0 ? InstrumentEvent::kNoteOff : InstrumentEvent::kNoteOn;
  push_instrument_event(events_, offset, pack_instrument_event(kind, note, velocity));
}

void SamplerPlugin::note_off(std::size_t offset, std::uint8_t note) {
  push_instrument_event(events_, offset, pack_instrument_event(InstrumentEvent::kNoteOff, note, 0));
}

void SamplerPlugin::all_notes_off() {
  push_instrument_event(events_, 0, pack_instrument_event(InstrumentEvent::kAllNotesOff, 0, 0));
}

bool SamplerPlugin::load_sample(std::shared_ptr<const SampleSource> sample) {
  voices_.fill(SamplerVoice{});
  float candidate = host_rate_;
  if (sample) {
    sample_frames_ = sample->channel_count() != 0 ? sample->frame_count() : 0;
    candidate = sample->sample_rate();
  } else {
    sample_frames_ = 0;
  }
  source_rate_ =
      std::isfinite(candidate) && candidate > 0.0f ? std::min(candidate, 1536000.0f) : host_rate_;
  sample_ = std::move(sample);
  return true;
}

void SamplerPlugin::release_rt(bool all, std::uint8_t note) {
  for (SamplerVoice& v : voices_) {
    if (!all && !(v.held && v.note == note)) continue;
    v.held = false;
    if (v.stage != 0) v.stage = 4;
  }
}

void SamplerPlugin::start_note_rt(std::uint8_t note, std::uint8_t velocity) {
  const std::uint8_t v = std::min<std::uint8_t>(velocity, 127);
  const std::uint8_t n = std::min<std::uint8_t>(note, 127);
  if (v > vel_max_ || v < vel_min_ || n > key_max_ || n < key_min_ || sample_frames_ == 0) return;
  const double k = key_tracking_ ? static_cast<double>(n) - root_key_ : 0.0;
  const double ratio = std::exp2((k + semitone_offset_) / 12.0) * source_rate_ / host_rate_;
  if (!(ratio > 0.0) || !std::isfinite(ratio)) return;
  if (!one_shot_) release_rt(false, n);

  std::size_t chosen = kVoices;
  for (std::size_t i = 0; i < kVoices && chosen == kVoices; ++i)
    if (voices_[i].stage == 0) chosen = i;
  if (chosen == kVoices) {
    // Steal a released voice before a held one, the quietest first.
    chosen = 0;
    for (std::size_t i = 1; i < kVoices; ++i) {
      const SamplerVoice& cur = voices_[chosen];
      const SamplerVoice& cand = voices_[i];
      if ((cur.held && !cand.held) || (cur.held == cand.held && cand.env < cur.env)) chosen = i;
    }
  }
  const double frames = static_cast<double>(sample_frames_);
  const double start = start_frac_ * (frames - 1.0);
  SamplerVoice& voice = voices_[chosen];
  voice.position = start;
  voice.increment = std::min(ratio, 256.0);
  voice.env = 0.0f;
  voice.gain = static_cast<float>(v) * velocity_sens_ / 127.0f + (1.0f - velocity_sens_);
  voice.note = n;
  voice.held = !one_shot_;
  voice.forward = true;
  voice.looping = loop_kind_ != 0 && (loop_end_frac_ - loop_start_frac_) * frames >= 1.0 &&
                  loop_end_frac_ * frames > start;
  voice.stage = 1;
}

void SamplerPlugin::apply_rt(const InstrumentEvent& event) {
  switch (event.kind()) {
    case InstrumentEvent::kNoteOn:
      if (event.velocity() == 0)
        release_rt(false, std::min<std::uint8_t>(event.note(), 127));
      else
        start_note_rt(event.note(), event.velocity());
      break;
    case InstrumentEvent::kNoteOff:
      release_rt(false, event.note());
      break;
    case InstrumentEvent::kAllNotesOff:
      release_rt(true, 0);
      break;
    default:
      break;
  }
}

void SamplerPlugin::render_voice_rt(SamplerVoice& v, ChannelBuffers buffers, std::size_t channels,
                                    std::size_t frame) {
  switch (v.stage) {
    case 1:
      v.env += attack_step_;
      if (v.env >= 1.0f) {
        v.env = 1.0f;
        v.stage = 2;
      }
      break;
    case 2:
      v.env = (v.env - sustain_level_) * decay_coeff_ + sustain_level_;
      if (std::abs(v.env - sustain_level_) < 1e-4f) v.stage = 3;
      break;
    case 3:
      v.env = sustain_level_;
      break;
    default:
      v.env *= release_coeff_;
      if (v.env < 1e-5f) {
        v = SamplerVoice{};  // still renders this frame, at level 0
      }
      break;
  }
  const float amp = v.env * v.gain * level_.current;
  for (std::size_t c = 0; c < channels; ++c) {
    if (sources_[c].empty()) continue;
    const float s = read_interpolated(sources_[c], v.position);
    if (is_finite(s)) buffers[c][frame] += s * amp;
  }
  if (v.stage == 0) return;

  v.position += v.forward ? v.increment : -v.increment;
  const double frames = static_cast<double>(sample_frames_);
  if (!v.looping || !loop_valid_) {
    if (!(v.position < frames)) v = SamplerVoice{};  // also catches a position that is not finite
    return;
  }
  if (loop_kind_ == 1) {
    if (v.position >= loop_e_) v.position = std::fmod(v.position - loop_s_, loop_l_) + loop_s_;
  } else if (loop_kind_ == 2) {
    const double d = v.forward ? v.position - loop_s_ : loop_e_ - v.position;
    if (loop_l_ > 0.0 && std::isfinite(d) && d >= loop_l_) {
      const double k = std::floor(d / loop_l_);
      const double rest = d - k * loop_l_;
      const bool odd = std::fmod(k, 2.0) == 1.0;
      if (v.forward) {
        v.position = odd ? loop_e_ - rest : loop_s_ + rest;
        v.forward = !odd;
      } else {
        v.position = odd ? loop_s_ + rest : loop_e_ - rest;
        v.forward = odd;
      }
    }
  }
  if (!std::isfinite(v.position)) v = SamplerVoice{};
}

void SamplerPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channel_count_, frames);
  for (std::size_t c = 0; c < span.channels; ++c)
    std::fill_n(buffers[c].begin(), span.frames, 0.0f);
  const std::size_t count = take_events_rt(events_, taken_);
  std::size_t next = 0;

  const bool has_sample = sample_ != nullptr;
  if (has_sample) {
    const std::size_t sample_channels = sample_->channel_count();
    for (std::size_t c = 0; c < span.channels; ++c) {
      const auto channel = sample_->channel(sample_channels == 1 ? 0 : c);
      sources_[c] = channel ? *channel : std::span<const float>{};
    }
    const double frames_total = static_cast<double>(sample_frames_);
    loop_s_ = loop_start_frac_ * frames_total;
    loop_e_ = loop_end_frac_ * frames_total;
    loop_l_ = loop_e_ - loop_s_;
    loop_valid_ = loop_kind_ != 0 && loop_l_ >= 1.0;
  }
  for (std::size_t i = 0; i < span.frames; ++i) {
    apply_due_events_rt(taken_, count, next, i, span.frames,
                        [this](const InstrumentEvent& e) { apply_rt(e); });
    smoother_step_rt(level_);
    if (!has_sample) continue;
    for (SamplerVoice& v : voices_)
      if (v.stage != 0) render_voice_rt(v, buffers, span.channels, i);
  }
  while (next < count) apply_rt(taken_[next++]);
}

}  // namespace tessaphon::dsp
