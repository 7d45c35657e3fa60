#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::tssn {

// The word commands accept for a mode: "off", "read", "touch", "latch", "touch/latch", "write",
// "trim".
std::string_view automation_mode_label(AutomationMode mode);

// A mode given as its word, its word with "_" for "/", or its variant name, ASCII letters in any
// case; nothing is trimmed.
std::optional<AutomationMode> parse_automation_mode(std::string_view text);

// The label shown to the user: "volume", "pan 2", "send A level", "insert C Gain" ... Slots from
// 25 up all show as "Z".
std::string auto_param_key(const AutoParam& param);

// A parameter argument of a command: "vol", "volume", "pan", "pan1", "pan2", "mute",
// "send_<slot>_level|pan|mute" and "plugin:<slot>:<id>", trimmed of Unicode white space, ASCII
// letters in any case except in the plug-in parameter id. A slot is one letter (a is 0) or a
// number 0 ... 255 with an optional "+".
std::optional<AutoParam> parse_auto_param(std::string_view text);

}  // namespace tessaphon::tssn
