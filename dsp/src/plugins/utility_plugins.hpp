#pragma once
// Gain and trim, invert, DC offset removal, dither and the signal generator.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogue.hpp"
#include "dc_blocker.hpp"
#include "stored_param_plugin.hpp"

namespace tessaphon::dsp {

// Level of gain, trim and the generator: -96 dB and below (or NaN) is exact silence.
float utility_level(float db);

// Gain and trim are one type; trim adds the phase switch and glides in 10 ms instead of 20.
class GainPlugin final : public StoredParamPlugin {
 public:
  explicit GainPlugin(bool trim);
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  void params_changed(std::size_t index) override;
  float target() const;
  bool trim_;
  std::size_t channels_ = 0;
  ParamSmoother gain_{1.0f, 1.0f, 0.0f};
};

class InvertPlugin final : public PluginInstance {
 public:
  const PluginDescriptor& descriptor() const override { return descriptor_of(Builtin::Invert); }
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  bool set_param(std::string_view, float) override { return false; }
  std::optional<float> param(std::string_view) const override { return std::nullopt; }
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  std::size_t channels_ = 0;
};

class DcOffsetRemovalPlugin final : public StoredParamPlugin {
 public:
  DcOffsetRemovalPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  void params_changed(std::size_t index) override;
  float pole() const;
  float rate_ = 48000.0f;
  std::vector<DcBlocker> channels_;
};

class DitherPlugin final : public StoredParamPlugin {
 public:
  DitherPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  void params_changed(std::size_t) override {}
  std::vector<float> errors_;
  std::uint32_t noise_ = 0x2545F491u;  // never re-seeded, so the noise runs on across resets
};

class SignalGeneratorPlugin final : public StoredParamPlugin {
 public:
  SignalGeneratorPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  void params_changed(std::size_t index) override;
  float rate_ = 48000.0f;
  std::size_t channels_ = 0;
  float phase_ = 0.0f;
  std::uint32_t noise_ = 12648430u;
  std::array<float, 7> pink_{};
  ParamSmoother level_{0.1f, 0.1f, 0.0f};
  ParamSmoother freq_{1000.0f, 1000.0f, 0.0f};
};

}  // namespace tessaphon::dsp
