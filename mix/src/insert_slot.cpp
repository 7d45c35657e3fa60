#include "tessaphon/mix/insert_slot.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "tessaphon/mix/plugin_instantiation.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/base64.hpp"

namespace tessaphon::mix {

namespace {
constexpr std::uint32_t kFreshBits = 0x7FC00000u;
float fresh_value() { return std::bit_cast<float>(kFreshBits); }

// A real-time graph takes the instance made for the slot off the audio thread when one is waiting;
// one made for another plug-in or width goes back unused.
dsp::PluginBox take_prepared(InstanceContext& context, std::uint64_t track_id, std::int64_t slot,
                             const tssn::Insert& insert, std::uint64_t channels) {
  if (context.prepared == nullptr) return nullptr;
  const auto found = context.prepared->find({track_id, slot});
  if (found == context.prepared->end()) return nullptr;
  PreparedInstance prepared = std::move(found->second);
  context.prepared->erase(found);
  if (prepared.plugin_id == insert.plugin && prepared.channels == channels) return std::move(prepared.instance);
  if (prepared.instance && context.hand_back != nullptr) context.hand_back->push_back(std::move(prepared.instance));
  return nullptr;
}

dsp::PluginBox make_with_stored_state(const InstanceContext& context, const tssn::Insert& insert,
                                      std::uint64_t channels) {
  std::optional<std::vector<std::uint8_t>> state;
  if (insert.state) state = tssn::base64_decode(*insert.state);
  std::optional<std::span<const std::uint8_t>> view;
  if (state) view = std::span<const std::uint8_t>(*state);
  auto made = instantiate_plugin(insert.plugin, view, context.max_block, context.sample_rate, channels, context.offline);
  return made ? std::move(made->instance) : nullptr;
}

}  // namespace

InsertSlot build_insert_slot(InstanceContext& context, std::uint64_t track_id, std::int64_t slot,
                             const tssn::Insert& insert, std::uint64_t channels) {
  InsertSlot result;
  dsp::PluginBox instance;
  if (context.real_time) {
    instance = take_prepared(context, track_id, slot, insert, channels);
    // A built-in nobody prepared is made here; a hosted plug-in only ever arrives prepared.
    if (!instance && !is_hosted_plugin_id(insert.plugin)) instance = make_with_stored_state(context, insert, channels);
  } else {
    instance = make_with_stored_state(context, insert, channels);
  }
  if (!instance) return result;
  result.plugin_id = insert.plugin;
  result.instance = std::move(instance);
  result.channels = channels;
  return result;
}

void retire_insert_slot(HandBack& hand_back, InsertSlot& slot) {
  if (slot.instance) hand_back.push_back(std::move(slot.instance));
  slot = InsertSlot{};
}

void push_insert_params(InsertSlot& slot, const tssn::Insert& insert, const tssn::Track& track,
                        std::uint64_t slot_index, std::int64_t position) {
  if (!slot.instance) return;
  const std::size_t n = insert.params.size();
  if (slot.last_sent.size() != n) slot.last_sent.assign(n, fresh_value());
  slot.lane_indexes.clear();
  const auto& lanes = track.automation;
  if (slot_index < 256 && track.mixer.automation_mode != tssn::AutomationMode::Off) {
    bool any_points = false;
    for (std::size_t l = 0; l < lanes.size(); ++l) {
      const auto& p = lanes[l].param;
      if (p.kind == tssn::AutoParam::Kind::Plugin && p.index == slot_index) {
        slot.lane_indexes.push_back(l);
        any_points = any_points || !lanes[l].points.empty();
      }
    }
    if (!any_points) {
      slot.lane_indexes.clear();
    } else {
      std::stable_sort(slot.lane_indexes.begin(), slot.lane_indexes.end(), [&](std::size_t a, std::size_t b) {
        return lanes[a].param.param < lanes[b].param.param;
      });
      const auto last = std::unique(slot.lane_indexes.begin(), slot.lane_indexes.end(), [&](std::size_t a, std::size_t b) {
        return lanes[a].param.param == lanes[b].param.param;
      });
      slot.lane_indexes.erase(last, slot.lane_indexes.end());
    }
  }
  std::size_t lane = 0;
  std::size_t i = 0;
  for (const auto& [id, stored] : insert.params) {
    while (lane < slot.lane_indexes.size() && lanes[slot.lane_indexes[lane]].param.param < id) ++lane;
    float v = stored;
    if (lane < slot.lane_indexes.size()) {
      const auto& l = lanes[slot.lane_indexes[lane]];
      if (l.param.param == id && !l.points.empty()) v = tssn::lane_value_at(l, position, stored);
    }
    if (std::bit_cast<std::uint32_t>(v) != std::bit_cast<std::uint32_t>(slot.last_sent[i])) {
      slot.instance->set_param(id, v);
      slot.last_sent[i] = v;
    }
    ++i;
  }
}

}  // namespace tessaphon::mix
