#pragma once
// One loaded plug-in of a track (an insert A to J or the instrument), how it is built from the
// session's record and handed back, and how stored values and automation reach it each cycle.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::mix {

inline constexpr std::int64_t kInstrumentSlot = -1;

struct InsertSlot {
  std::string plugin_id;
  std::vector<float> last_sent;            // bit patterns of the values last sent, in `params` order
  std::vector<std::size_t> lane_indexes;   // reused work list of automation lanes
  dsp::PluginBox instance;
  std::uint64_t channels = 0;
  bool failed = false;
  bool fault_cleared = false;  // a first failure was already forgiven once
  bool present() const { return instance != nullptr; }
};

// A hosted plug-in made off the audio thread and delivered with a snapshot.
struct PreparedInstance {
  std::string plugin_id;
  dsp::PluginBox instance;
  std::uint64_t channels = 0;
};
using PreparedKey = std::pair<std::uint64_t, std::int64_t>;  // track id, slot (-1 instrument)
struct PreparedKeyHash {
  std::size_t operator()(const PreparedKey& k) const {
    return std::hash<std::uint64_t>{}(k.first * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.second));
  }
};
using PreparedMap = std::unordered_map<PreparedKey, PreparedInstance, PreparedKeyHash>;

// Objects that must be freed away from the audio thread.
using HandBack = std::vector<dsp::PluginBox>;

struct InstanceContext {
  std::uint64_t max_block = 512;
  PreparedMap* prepared = nullptr;
  HandBack* hand_back = nullptr;
  float sample_rate = 48000.0f;
  bool real_time = false;  // instances come prepared; only a built-in is made in place when none is
  bool offline = false;
};

// An empty slot when no instance could be had.
InsertSlot build_insert_slot(InstanceContext& context, std::uint64_t track_id, std::int64_t slot,
                             const tssn::Insert& insert, std::uint64_t channels);

// Moves the instance onto the hand-back list and empties the slot.
void retire_insert_slot(HandBack& hand_back, InsertSlot& slot);

// Sends the parameters whose value changed since the last cycle: the stored value, or a plug-in
// lane's value at `position` when the track's automation is on (slot below 256).
void push_insert_params(InsertSlot& slot, const tssn::Insert& insert, const tssn::Track& track,
                        std::uint64_t slot_index, std::int64_t position);

}  // namespace tessaphon::mix
