#pragma once
#include <cstdint>
#include <string>

namespace tessaphon::theme {

// The states a widget can be in, one bit each; the upper sixteen bits have no names but a set
// may hold them.
struct Flags {
  std::uint32_t bits = 0;

  static constexpr std::uint32_t kSelected = 0x1;
  static constexpr std::uint32_t kChecked = 0x2;
  static constexpr std::uint32_t kMixed = 0x4;
  static constexpr std::uint32_t kExpanded = 0x8;
  static constexpr std::uint32_t kOpen = 0x10;
  static constexpr std::uint32_t kInvalid = 0x20;
  static constexpr std::uint32_t kWarn = 0x40;
  static constexpr std::uint32_t kBusy = 0x80;
  static constexpr std::uint32_t kReadOnly = 0x100;
  static constexpr std::uint32_t kFocused = 0x200;
  static constexpr std::uint32_t kFocusVisible = 0x400;
  static constexpr std::uint32_t kDragging = 0x800;
  static constexpr std::uint32_t kDropTarget = 0x1000;
  static constexpr std::uint32_t kEmphasized = 0x2000;
  static constexpr std::uint32_t kLead = 0x4000;
  static constexpr std::uint32_t kCurrent = 0x8000;

  constexpr bool contains(std::uint32_t flag) const { return (bits & flag) == flag; }
  friend constexpr Flags operator|(Flags a, Flags b) { return {a.bits | b.bits}; }
  friend bool operator==(const Flags&, const Flags&) = default;
};

// "SELECTED | FOCUSED", unnamed bits as "0x10000", the empty set as "0x0".
std::string flags_text(Flags flags);

// "Flags(SELECTED)", or over several lines "Flags(\n    SELECTED,\n)".
std::string flags_debug_text(Flags flags, bool multi_line);

}  // namespace tessaphon::theme
