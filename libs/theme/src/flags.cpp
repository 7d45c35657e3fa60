#include "tessaphon/theme/flags.hpp"

#include <fmt/format.h>

#include <string_view>

namespace tessaphon::theme {
namespace {

struct FlagName {
  std::uint32_t bit;
  std::string_view name;
};

constexpr FlagName kNames[] = {
    {Flags::kSelected, "SELECTED"},
    {Flags::kChecked, "CHECKED"},
    {Flags::kMixed, "MIXED"},
    {Flags::kExpanded, "EXPANDED"},
    {Flags::kOpen, "OPEN"},
    {Flags::kInvalid, "INVALID"},
    {Flags::kWarn, "WARN"},
    {Flags::kBusy, "BUSY"},
    {Flags::kReadOnly, "READ_ONLY"},
    {Flags::kFocused, "FOCUSED"},
    {Flags::kFocusVisible, "FOCUS_VISIBLE"},
    {Flags::kDragging, "DRAGGING"},
    {Flags::kDropTarget, "DROP_TARGET"},
    {Flags::kEmphasized, "EMPHASIZED"},
    {Flags::kLead, "LEAD"},
    {Flags::kCurrent, "CURRENT"},
};

}  // namespace

std::string flags_text(Flags flags) {
  if (flags.bits == 0) return "0x0";
  std::string text;
  std::uint32_t remaining = flags.bits;
  for (const FlagName& flag : kNames) {
    if ((flags.bits & flag.bit) == 0) continue;
    if (!text.empty()) text += " | ";
    text += flag.name;
    remaining &= ~flag.bit;
  }
  if (remaining != 0) {
    if (!text.empty()) text += " | ";
    text += fmt::format("{:#x}", remaining);
  }
  return text;
}

std::string flags_debug_text(Flags flags, bool multi_line) {
  if (multi_line) return "Flags(\n    " + flags_text(flags) + ",\n)";
  return "Flags(" + flags_text(flags) + ")";
}

}  // namespace tessaphon::theme
