#pragma once
// Turning a plug-in id from the session into a prepared instance, whichever host it names, and
// listing the plug-in slots of a session so that the playback side can make their instances off
// the audio thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

struct Instantiated {
  dsp::PluginBox instance;
  bool state_rejected = false;  // the instance runs with its default state
};

// Built-ins first, then the CLAP host, the VST3 host and Audio Units, each given the whole id.
// A built-in is prepared once at 1024 frames, 2 channels and 48 kHz on creation; every instance
// is then switched offline when asked, given its stored state and prepared with the caller's
// block, channels and rate.
std::optional<Instantiated> instantiate_plugin(std::string_view id, std::optional<std::span<const std::uint8_t>> state,
                                               std::uint64_t max_block, float sample_rate, std::uint64_t channels,
                                               bool offline);

// Whether the id names a plug-in of an outside host ("clap:", "vst3:", "au:").
bool is_hosted_plugin_id(std::string_view id);

struct PluginSlotRequest {
  std::string plugin_id;
  std::optional<std::vector<std::uint8_t>> state;
  std::uint64_t track_id = 0;
  std::int64_t slot = 0;  // -1 is the instrument slot
  std::uint64_t channels = 0;
};

// Every insert and instrument of the session, built-in or hosted, in session order, inserts before
// the instrument of the same track, with the channel count the graph runs the slot at.
std::vector<PluginSlotRequest> list_plugin_slots(const tssn::Session& session);

}  // namespace tessaphon::mix
