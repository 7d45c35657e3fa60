#include "tessaphon/tssn/automation_text.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kModeLabels[] = {"off",         "read",  "touch", "latch",
                                            "touch/latch", "write", "trim"};
constexpr AutomationMode kModes[] = {
    AutomationMode::Off,        AutomationMode::Read,  AutomationMode::Touch, AutomationMode::Latch,
    AutomationMode::TouchLatch, AutomationMode::Write, AutomationMode::Trim};

// One letter of either case (a is 0), or a decimal number up to 255 with an optional "+".
std::optional<std::uint8_t> parse_slot(std::string_view text) {
  if (text.size() == 1) {
    const char c = text[0];
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
  }
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

char slot_letter(std::uint8_t slot) {
  return static_cast<char>('A' + std::min<int>(slot, 25));
}

}  // namespace

std::string_view automation_mode_label(AutomationMode mode) {
  return kModeLabels[static_cast<std::size_t>(mode)];
}

std::optional<AutomationMode> parse_automation_mode(std::string_view text) {
  const std::string folded = base::ascii_lower(text);
  for (const AutomationMode mode : kModes) {
    std::string label(automation_mode_label(mode));
    if (folded == label) return mode;
    std::replace(label.begin(), label.end(), '/', '_');
    if (folded == label || folded == base::ascii_lower(to_text(mode))) return mode;
  }
  return std::nullopt;
}

std::string auto_param_key(const AutoParam& p) {
  using Kind = AutoParam::Kind;
  switch (p.kind) {
    case Kind::Volume:
      return "volume";
    case Kind::Pan:
      return p.index == 0 ? "pan" : "pan " + std::to_string(p.index + 1);
    case Kind::Mute:
      return "mute";
    case Kind::SendLevel:
      return std::string("send ") + slot_letter(p.index) + " level";
    case Kind::SendPan:
      return std::string("send ") + slot_letter(p.index) + " pan";
    case Kind::SendMute:
      return std::string("send ") + slot_letter(p.index) + " mute";
    case Kind::Plugin:
      return std::string("insert ") + slot_letter(p.index) + " " + p.param;
  }
  return {};
}

std::optional<AutoParam> parse_auto_param(std::string_view text) {
  using Kind = AutoParam::Kind;
  const std::string_view trimmed = base::trim_unicode_whitespace(text);
  const std::string folded = base::ascii_lower(trimmed);
  const std::string_view t = folded;
  if (t == "vol" || t == "volume") return AutoParam{Kind::Volume, 0, {}};
  if (t == "pan" || t == "pan1") return AutoParam{Kind::Pan, 0, {}};
  if (t == "pan2") return AutoParam{Kind::Pan, 1, {}};
  if (t == "mute") return AutoParam{Kind::Mute, 0, {}};

  constexpr std::string_view kSend = "send_";
  if (t.starts_with(kSend)) {
    const std::string_view rest = t.substr(kSend.size());
    const std::size_t cut = rest.find('_');
    if (cut == std::string_view::npos) return std::nullopt;
    const auto slot = parse_slot(rest.substr(0, cut));
    const std::string_view what = rest.substr(cut + 1);
    if (!slot) return std::nullopt;
    if (what == "level") return AutoParam{Kind::SendLevel, *slot, {}};
    if (what == "pan") return AutoParam{Kind::SendPan, *slot, {}};
    if (what == "mute") return AutoParam{Kind::SendMute, *slot, {}};
    return std::nullopt;
  }

  constexpr std::string_view kPlugin = "plugin:";
  if (t.starts_with(kPlugin)) {
    const std::string_view rest = t.substr(kPlugin.size());
    const std::size_t cut = rest.find(':');
    if (cut == std::string_view::npos) return std::nullopt;
    const auto slot = parse_slot(rest.substr(0, cut));
    if (!slot) return std::nullopt;
    // Lowering changes no byte offsets, so the id is cut from the trimmed text in its own case.
    return AutoParam{Kind::Plugin, *slot, std::string(trimmed.substr(kPlugin.size() + cut + 1))};
  }
  return std::nullopt;
}

}  // namespace tessaphon::tssn
