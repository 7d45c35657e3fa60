#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/routing.hpp"

namespace tessaphon::tssn {

enum class AutomationMode : std::uint8_t { Off, Read, Touch, Latch, TouchLatch, Write, Trim };
std::string_view to_text(AutomationMode mode);

// A surround panner; the defaults are those of a new panner.
struct SurroundPan {
  float x = 0.0f;           // -1 left .. 1 right
  float y = 1.0f;           // -1 back .. 1 front
  float z = 0.0f;           // 0 .. 1 height
  float divergence = 0.0f;  // 0 .. 1
  float center = 100.0f;    // percent
  float lfe_db = -144.0f;
  friend bool operator==(const SurroundPan&, const SurroundPan&) = default;
};

// A plug-in slot. The defaults are those a read insert takes for absent keys.
struct Insert {
  std::string plugin;
  std::map<std::string, float> params;  // parameter id to value, in byte order of the ids
  bool bypass = false;
  bool active = true;
  std::string preset;
  std::optional<std::string> state;  // Base64 of the plug-in's saved state
  std::optional<std::uint64_t> sample;
  friend bool operator==(const Insert&, const Insert&) = default;
};

struct SendSlot {
  OutputTarget target;
  float level_db = 0.0f;
  float pan = 0.0f;
  bool mute = false;
  bool pre_fader = false;
  bool follow_main_pan = true;
  std::optional<SurroundPan> surround;
  friend bool operator==(const SendSlot&, const SendSlot&) = default;
};

inline constexpr std::size_t kMixerSlots = 10;

struct Mixer {
  float volume_db = 0.0f;
  std::vector<float> pan;  // one per channel for mono and stereo, empty otherwise
  bool mute = false;
  bool solo = false;
  bool solo_safe = false;
  bool phase_invert = false;
  OutputTarget input;
  OutputTarget output;
  std::vector<std::optional<Insert>> inserts;
  std::vector<std::optional<SendSlot>> sends;
  AutomationMode automation_mode = AutomationMode::Read;
  float trim_db = 0.0f;
  std::optional<std::uint64_t> vca;
  std::optional<SurroundPan> surround;
  // Live states of the track, held in memory only: never written to or read from a document.
  bool record_arm = false;
  bool input_monitor = false;
  friend bool operator==(const Mixer&, const Mixer&) = default;
};

// The mixer of a new track of `format`.
Mixer new_mixer(ChannelFormat format);

// Brings levels, pans and panners into range and both slot lists to ten slots. The pan list is
// also brought to the length `new_mixer` gives for `format` (missing positions take its
// defaults), so the mix always finds one pan value per panned channel.
void clamp_mixer(Mixer& mixer, ChannelFormat format);

// Empty bytes clear the state; others are stored as Base64.
void set_insert_state(Insert& insert, std::span<const std::uint8_t> bytes);

void write_json(JsonWriter& out, const SurroundPan& pan);
bool read_json(JsonReader& in, SurroundPan& pan);
void write_json(JsonWriter& out, const Insert& insert);
bool read_json(JsonReader& in, Insert& insert);
void write_json(JsonWriter& out, const SendSlot& send);
bool read_json(JsonReader& in, SendSlot& send);
void write_json(JsonWriter& out, const Mixer& mixer);
bool read_json(JsonReader& in, Mixer& mixer);
void write_json(JsonWriter& out, AutomationMode mode);
bool read_json(JsonReader& in, AutomationMode& mode);

}  // namespace tessaphon::tssn
