#include "demo_audio.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::engine {

namespace {

constexpr double kDemoHz = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

// A xorshift generator of white noise in -1 .. 1.
struct DemoNoise {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  double draw() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double u = static_cast<double>(state >> 40) / 16777216.0;
    return 2.0 * u - 1.0;
  }
};

void add_demo_sample(std::vector<float>& buffer, std::int64_t at, double value) {
  if (at >= 0 && at < static_cast<std::int64_t>(buffer.size()))
    buffer[static_cast<std::size_t>(at)] += static_cast<float>(value);
}

void add_kick_hit(std::vector<float>& buffer, std::int64_t at, double gain) {
  double phase = 0.0;
  for (std::int64_t i = 0; i < 21600; ++i) {
    const double t = static_cast<double>(i) / kDemoHz;
    const double frequency = 110.0 * std::exp(-28.0 * t) + 48.0;
    phase += kTwoPi * frequency / kDemoHz;
    const double click = i < 64 ? static_cast<double>(64 - i) / 64.0 * 0.3 : 0.0;
    add_demo_sample(buffer, at + i, (std::sin(phase) * std::exp(-7.5 * t) + click) * gain);
  }
}

void add_snare_hit(std::vector<float>& buffer, DemoNoise& noise, std::int64_t at, double gain) {
  double low = 0.0;
  for (std::int64_t i = 0; i < 14400; ++i) {
    const double t = static_cast<double>(i) / kDemoHz;
    const double w = noise.draw();
    low += (w - low) * 0.55;
    const double body = std::sin(kTwoPi * 185.0 * t) * std::exp(-22.0 * t) * 0.5;
    add_demo_sample(buffer, at + i, (body + (w - low) * std::exp(-14.0 * t) * 0.8) * gain);
  }
}

void add_hat_hit(std::vector<float>& buffer, DemoNoise& noise, std::int64_t at, std::int64_t length, double decay,
                 double level) {
  double previous = 0.0;
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kDemoHz;
    const double w = noise.draw();
    add_demo_sample(buffer, at + i, std::exp(-decay * t) * (w - previous) * level * 0.25);
    previous = w;
  }
}

}  // namespace

DemoDrums render_demo_drums() {
  DemoDrums drums{std::vector<float>(kDemoLength, 0.0f), std::vector<float>(kDemoLength, 0.0f),
                  std::vector<float>(kDemoLength, 0.0f)};
  DemoNoise noise;
  for (std::int64_t k = 0; k < kDemoBars; ++k) {
    const std::int64_t bar = k * kDemoBar;
    if (k >= 4) {
      add_kick_hit(drums.kick, bar, 0.9);
      add_kick_hit(drums.kick, bar + 69230, 0.9 * 0.8);
      add_kick_hit(drums.kick, bar + 83076, 0.9 * 0.6);
      add_snare_hit(drums.snare, noise, bar + 27692, 0.7);
      add_snare_hit(drums.snare, noise, bar + 83076, 0.7);
      if (k % 4 == 3) {
        add_snare_hit(drums.snare, noise, bar + 96922, 0.5 * 0.7);
        add_snare_hit(drums.snare, noise, bar + 103845, 0.7 * 0.7);
      }
    }
    for (std::int64_t i = 0; i < 8; ++i) {
      const bool open = i == 7 && k >= 4;
      add_hat_hit(drums.hats, noise, bar + i * 13846, open ? 16800 : 2880, open ? 9.0 : 70.0,
                  i % 2 == 0 ? 1.0 : 0.6);
    }
  }
  return drums;
}

std::vector<float> render_demo_bass() {
  struct BassNote {
    std::int64_t half_beats;
    int semitones;
    double beats;
  };
  constexpr BassNote kPattern[] = {{0, 0, 1.5}, {2, 0, 0.5}, {3, 12, 0.5}, {5, 0, 0.5}, {6, 7, 1.0}};
  std::vector<float> bass(kDemoLength, 0.0f);
  double low = 0.0;  // carries over from note to note
  for (std::int64_t k = 4; k < kDemoBars; ++k) {
    const int root = kDemoChords[k % 4][0] - 24;
    for (const auto& note : kPattern) {
      const std::int64_t start = k * kDemoBar + note.half_beats * kDemoBeat / 2;
      const auto n = static_cast<std::int64_t>(note.beats * static_cast<double>(kDemoBeat));
      const double step = 440.0 * std::pow(2.0, (root + note.semitones - 69) / 12.0) / kDemoHz;
      double phase = 0.0;
      for (std::int64_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kDemoHz;
        phase = std::fmod(phase + step, 1.0);
        const double saw = 2.0 * phase - 1.0;
        low += (saw - low) * (0.12 * std::exp(-9.0 * t) + 0.02);
        const double release = j + 400 <= n ? 1.0 : static_cast<double>(n - j) / 400.0;
        add_demo_sample(bass, start + j, (1.0 - std::exp(-200.0 * t)) * release * low * 0.55);
      }
    }
  }
  return bass;
}

std::vector<std::vector<float>> render_demo_pad() {
  std::vector<std::vector<float>> pad(2, std::vector<float>(kDemoLength, 0.0f));
  for (std::int64_t k = 0; k < kDemoBars; ++k) {
    for (int v = 0; v < 4; ++v) {
      const double frequency = 440.0 * std::pow(2.0, (kDemoChords[k % 4][v] + 12 - 69) / 12.0);
      const double detune = (v + 1) * 0.0035;
      const double steps[2] = {(1.0 - detune) * frequency / kDemoHz, (1.0 + detune) * frequency / kDemoHz};
      for (std::size_t side = 0; side < 2; ++side) {
        double phase = v * 0.17;
        for (std::int64_t j = 0; j < kDemoBar; ++j) {
          phase = std::fmod(phase + steps[side], 1.0);
          const double triangle = 1.0 - 4.0 * std::fabs(phase - 0.5);
          const double x = static_cast<double>(j) / static_cast<double>(kDemoBar);
          const double envelope = std::min((1.0 - x) * 6.0, 1.0) * std::min(8.0 * x, 1.0);
          add_demo_sample(pad[side], k * kDemoBar + j, envelope * triangle * 0.07);
        }
      }
    }
  }
  return pad;
}

}  // namespace tessaphon::engine
