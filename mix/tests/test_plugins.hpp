#pragma once
// Small plug-ins whose behaviour the tests can predict: a gain, a fixed latency, one that puts out
// NaN on demand, and one that records the calls it receives.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::mix::testing {

inline const dsp::PluginDescriptor kTestDescriptor{"test", "Test", "Test", {}, dsp::PluginCategory::Other, false, false};

class GainPlugin : public dsp::PluginInstance {
 public:
  explicit GainPlugin(float gain = 1.0f) : gain_(gain) {}
  const dsp::PluginDescriptor& descriptor() const override { return kTestDescriptor; }
  void prepare(std::size_t, std::size_t, float) override {}
  bool set_param(std::string_view id, float value) override {
    if (id != "gain") return false;
    gain_ = value;
    return true;
  }
  std::optional<float> param(std::string_view id) const override {
    return id == "gain" ? std::optional<float>(gain_) : std::nullopt;
  }
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override {
    for (auto& b : buffers) {
      for (std::size_t i = 0; i < std::min(frames, b.size()); ++i) b[i] *= gain_;
    }
  }

 private:
  float gain_;
};

// Delays every channel by a fixed number of samples and reports it as latency.
class LatencyPlugin : public dsp::PluginInstance {
 public:
  explicit LatencyPlugin(std::size_t delay) : delay_(delay) {}
  const dsp::PluginDescriptor& descriptor() const override { return kTestDescriptor; }
  void prepare(std::size_t, std::size_t channels, float) override {
    rings_.assign(channels, std::vector<float>(delay_ + 1, 0.0f));
  }
  bool set_param(std::string_view, float) override { return false; }
  std::optional<float> param(std::string_view) const override { return std::nullopt; }
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override {
    std::size_t at = write_;
    for (std::size_t c = 0; c < buffers.size() && c < rings_.size(); ++c) {
      at = write_;
      auto& ring = rings_[c];
      for (std::size_t i = 0; i < std::min(frames, buffers[c].size()); ++i) {
        ring[at] = buffers[c][i];
        at = (at + 1) % ring.size();
        buffers[c][i] = ring[at];
      }
    }
    write_ = at;
  }
  std::size_t latency() const override { return delay_; }

 private:
  std::size_t delay_;
  std::size_t write_ = 0;
  std::vector<std::vector<float>> rings_;
};

// Puts out NaN in the cycles it is told to; counts its process calls.
struct NanControl {
  bool emit = false;
  int process_calls = 0;
  int resets = 0;
};
class NanPlugin : public dsp::PluginInstance {
 public:
  explicit NanPlugin(std::shared_ptr<NanControl> control) : control_(std::move(control)) {}
  const dsp::PluginDescriptor& descriptor() const override { return kTestDescriptor; }
  void prepare(std::size_t, std::size_t, float) override {}
  bool set_param(std::string_view, float) override { return false; }
  std::optional<float> param(std::string_view) const override { return std::nullopt; }
  void reset() override { ++control_->resets; }
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override {
    ++control_->process_calls;
    if (control_->emit && !buffers.empty() && frames > 0 && !buffers[0].empty()) {
      buffers[0][frames / 2] = std::numeric_limits<float>::quiet_NaN();
    }
  }

 private:
  std::shared_ptr<NanControl> control_;
};

// Records every call it receives, as text, and writes a constant into its first channel.
struct CallLog {
  std::vector<std::string> calls;
  bool destroyed = false;
  std::thread::id destroyed_on;
};
class RecorderPlugin : public dsp::PluginInstance {
 public:
  explicit RecorderPlugin(std::shared_ptr<CallLog> log, float level = 0.0f) : log_(std::move(log)), level_(level) {}
  ~RecorderPlugin() override {
    log_->destroyed = true;
    log_->destroyed_on = std::this_thread::get_id();
  }
  const dsp::PluginDescriptor& descriptor() const override { return kTestDescriptor; }
  void prepare(std::size_t frames, std::size_t channels, float) override {
    log_->calls.push_back("prepare " + std::to_string(frames) + " " + std::to_string(channels));
  }
  bool set_param(std::string_view id, float value) override {
    log_->calls.push_back("set " + std::string(id) + " " + std::to_string(value));
    return true;
  }
  std::optional<float> param(std::string_view) const override { return std::nullopt; }
  void reset() override { log_->calls.push_back("reset"); }
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override {
    for (auto& b : buffers) {
      for (std::size_t i = 0; i < std::min(frames, b.size()); ++i) b[i] += level_;
    }
  }
  void note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) override {
    log_->calls.push_back("on " + std::to_string(offset) + " " + std::to_string(note) + " " + std::to_string(velocity));
  }
  void note_off(std::size_t offset, std::uint8_t note) override {
    log_->calls.push_back("off " + std::to_string(offset) + " " + std::to_string(note));
  }
  void midi_message(std::size_t offset, std::uint32_t message) override {
    log_->calls.push_back("midi " + std::to_string(offset) + " " + std::to_string(message));
  }
  void all_notes_off() override { log_->calls.push_back("all_notes_off"); }
  bool load_sample(std::shared_ptr<const dsp::SampleSource> sample) override {
    log_->calls.push_back(sample ? "sample " + std::to_string(sample->frame_count()) : "sample none");
    return true;
  }

 private:
  std::shared_ptr<CallLog> log_;
  float level_;
};

}  // namespace tessaphon::mix::testing
