#pragma once
// A render state driven by hand: messages go in through its engine channel, and the mix block
// fills each mix channel with a value of the test's choosing and records the blocks it was asked for.
#include <memory>
#include <vector>

#include "tessaphon/playback/render_cycle.hpp"

namespace tessaphon::playback::testing {

struct BlockLog {
  std::vector<std::uint64_t> positions;
  std::vector<std::uint64_t> lengths;
  std::vector<float> channel_values;  // mix channel k is filled with this, or 0 past its end
  bool fail = false;
};

inline BlockLog& block_log() {
  static thread_local BlockLog log;
  return log;
}

inline void logging_mix_block(RenderState& state, std::uint64_t position, std::uint64_t len) {
  BlockLog& log = block_log();
  if (log.fail) throw std::runtime_error("mix failed");
  if (log.positions.size() < log.positions.capacity()) {
    log.positions.push_back(position);
    log.lengths.push_back(len);
  }
  for (std::size_t k = 0; k < state.mix_buffers.size(); ++k) {
    const float v = k < log.channel_values.size() ? log.channel_values[k] : 0.0f;
    std::fill_n(state.mix_buffers[k].begin(), len, v);
  }
}

inline std::shared_ptr<const tssn::Session> session_with(std::uint32_t rate, tssn::ChannelVariant variant,
                                                         std::uint8_t order = 0) {
  auto s = std::make_shared<tssn::Session>(tssn::new_session());
  s->sample_rate = rate;
  s->outputs.front().format = tssn::ChannelFormat{variant, order};
  return s;
}

struct RenderRig {
  explicit RenderRig(std::shared_ptr<const tssn::Session> session, double device_rate = 48000.0) {
    auto [tx, rx] = make_channel<EngineMessage>();
    auto [rtx, rrx] = make_channel<RetiredPieces>();
    engine_tx = std::move(tx);
    retired_rx = std::move(rrx);
    transport = std::make_shared<SharedTransport>();
    state = new_render_state(std::move(rx), std::move(rtx), transport, std::move(session), device_rate);
    state.mix_block = logging_mix_block;
    block_log() = BlockLog{};
    block_log().positions.reserve(4096);
    block_log().lengths.reserve(4096);
  }
  std::vector<float> render(std::size_t samples, std::uint64_t channels) {
    std::vector<float> out(samples, -9.0f);
    render_audio_buffer(state, out, channels);
    return out;
  }
  Sender<EngineMessage> engine_tx;
  Receiver<RetiredPieces> retired_rx;
  std::shared_ptr<SharedTransport> transport;
  RenderState state;
};

}  // namespace tessaphon::playback::testing
