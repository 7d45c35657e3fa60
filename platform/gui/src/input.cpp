#include "tessaphon/gui/input.hpp"

#include <array>
#include <utility>

namespace tessaphon::gui {

namespace {

// In the enumeration's order, so that a key's name is found by its value.
// clang-format off
constexpr std::array key_names = {
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp",
    "Escape", "Tab", "Backspace", "Enter", "Space",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "Comma", "Period", "Minus", "Plus", "Equals", "Slash", "Backslash", "Semicolon", "Quote",
    "Backtick", "OpenBracket", "CloseBracket",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20",
    "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33",
    "F34", "F35",
    "Menu", "IntlBackslash",
    "Colon", "Pipe", "Questionmark", "Exclamationmark", "OpenCurlyBracket", "CloseCurlyBracket",
};
// clang-format on
static_assert(key_names.size() == static_cast<std::size_t>(Key::CloseCurlyBracket) + 1);

constexpr std::array pointer_button_names = {"Primary", "Secondary", "Middle", "Extra1", "Extra2"};
static_assert(pointer_button_names.size() == static_cast<std::size_t>(PointerButton::Extra2) + 1);

template <typename E, std::size_t N>
std::optional<E> find_name(const std::array<const char*, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string_view key_name(Key key) {
  return key_names.at(std::to_underlying(key));
}

std::optional<Key> key_from_name(std::string_view name) {
  return find_name<Key>(key_names, name);
}

OperatingSystem build_operating_system() {
#if defined(__ANDROID__)
  return OperatingSystem::Android;
#elif defined(__APPLE__)
  return OperatingSystem::Mac;
#elif defined(_WIN32)
  return OperatingSystem::Windows;
#elif defined(__unix__)
  return OperatingSystem::Nix;
#else
  return OperatingSystem::Unknown;
#endif
}

std::string_view pointer_button_name(PointerButton button) {
  return pointer_button_names.at(std::to_underlying(button));
}

std::optional<PointerButton> pointer_button_from_name(std::string_view name) {
  return find_name<PointerButton>(pointer_button_names, name);
}

ViewportInfo RawInput::viewport() const {
  const auto found = viewports.find(viewport_id);
  return found == viewports.end() ? ViewportInfo{} : found->second;
}

ViewportInfo& RawInput::viewport() {
  return viewports[viewport_id];
}

}  // namespace tessaphon::gui
