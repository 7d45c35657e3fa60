#pragma once
// Lists and objects read from command arguments, and the keyed entries of the edit state that
// hold MIDI input, MIDI filter and clip-effect settings (of one clip or of a list of clips).
// Entries of the wrong kind are skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// The MIDI message kinds, in their fixed order.
inline constexpr std::string_view kMidiKinds[] = {"notes", "pitch_bend", "mono_aftertouch", "poly_aftertouch",
                                                  "program", "cc",         "sysex",           "realtime"};

// The canonical name of the kind `text` names exactly (case and length), or nothing.
std::optional<std::string_view> midi_kind_name(std::string_view text);

// Up to `count` string entries of a JSON array, in order, borrowed from it.
std::vector<std::string_view> first_texts(const Json& array, std::size_t count);
// The entries that name a MIDI message kind, as canonical names, repeats kept.
std::vector<std::string_view> midi_kinds_in(const Json& array);

// The device names of the "midi.input." flags, in key order.
std::vector<std::string> enabled_midi_inputs(const tssn::EditState& edit);
// The listed kinds whose "midi.filter." flag is set, in list order.
std::vector<std::string_view> filtered_midi_kinds(const tssn::EditState& edit, std::span<const std::string_view> kinds);
// (parameter, value) of every "clip_fx.<clip>." value, in key order.
std::vector<std::pair<std::string, double>> clip_effect_values(const tssn::EditState& edit, std::uint64_t clip);

// The finite numeric members of a clip-effect `params` object, names cut to 64 characters and a
// "gain" held within -144 .. 24 dB, in member order.
std::vector<std::pair<std::string, double>> clip_effect_params(const Json& params);
// The finite numeric members of a processing `params` object, whole, in member order.
std::vector<std::pair<std::string, double>> numeric_params(const Json& params);
// Up to 16 integer entries of a `pitches` array, each held within 0 .. 127.
std::vector<std::uint8_t> pitches_in(const Json& array);

// For each clip, the edit values stored for its effects ("clip_fx.<clip id>.<parameter>"), as
// (key, value) in key order.
std::vector<std::vector<std::pair<std::string, double>>> clip_effect_values(
    std::span<const tssn::Clip> clips, const std::map<std::string, double, std::less<>>& values);

}  // namespace tessaphon::engine
