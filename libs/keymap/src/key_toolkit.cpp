#include <array>
#include <utility>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/input.hpp"
#include "tessaphon/keymap/key.hpp"

namespace tessaphon::keymap {

namespace {

using TK = gui::Key;

// Indexed by our key code.
// clang-format off
constexpr std::array<TK, kKeyCount> kToToolkit = {
    TK::A, TK::B, TK::C, TK::D, TK::E, TK::F, TK::G, TK::H, TK::I, TK::J, TK::K, TK::L, TK::M,
    TK::N, TK::O, TK::P, TK::Q, TK::R, TK::S, TK::T, TK::U, TK::V, TK::W, TK::X, TK::Y, TK::Z,
    TK::Num0, TK::Num1, TK::Num2, TK::Num3, TK::Num4, TK::Num5, TK::Num6, TK::Num7, TK::Num8,
    TK::Num9,
    TK::F1, TK::F2, TK::F3, TK::F4, TK::F5, TK::F6, TK::F7, TK::F8, TK::F9, TK::F10, TK::F11,
    TK::F12, TK::F13, TK::F14, TK::F15, TK::F16, TK::F17, TK::F18, TK::F19, TK::F20, TK::F21,
    TK::F22, TK::F23, TK::F24, TK::F25, TK::F26, TK::F27, TK::F28, TK::F29, TK::F30, TK::F31,
    TK::F32, TK::F33, TK::F34, TK::F35,
    TK::Escape, TK::Tab, TK::Menu, TK::Backspace, TK::Enter, TK::Space, TK::Insert, TK::Delete,
    TK::Home, TK::End, TK::PageUp, TK::PageDown,
    TK::ArrowUp, TK::ArrowDown, TK::ArrowLeft, TK::ArrowRight,
    TK::Minus, TK::Equals, TK::Plus, TK::OpenBracket, TK::CloseBracket, TK::Backslash,
    TK::Semicolon, TK::Quote, TK::Backtick, TK::Comma, TK::Period, TK::Slash, TK::IntlBackslash,
    TK::Colon, TK::Pipe, TK::Questionmark, TK::Exclamationmark, TK::OpenCurlyBracket,
    TK::CloseCurlyBracket,
};
// clang-format on

constexpr std::size_t kToolkitKeyCount = std::to_underlying(TK::CloseCurlyBracket) + 1;
constexpr std::uint8_t kNoKeyCode = 255;

// Indexed by the toolkit's key code; built from the table above so the two cannot disagree.
constexpr std::array<std::uint8_t, kToolkitKeyCount> kFromToolkit = [] {
  std::array<std::uint8_t, kToolkitKeyCount> table{};
  table.fill(kNoKeyCode);
  for (std::size_t code = 0; code < kToToolkit.size(); ++code) {
    table[std::to_underlying(kToToolkit[code])] = static_cast<std::uint8_t>(code);
  }
  return table;
}();

}  // namespace

gui::Key key_to_toolkit(Key key) {
  return kToToolkit.at(std::to_underlying(key));
}

std::optional<Key> key_from_toolkit(gui::Key key) {
  const auto code = std::to_underlying(key);
  if (code >= kFromToolkit.size() || kFromToolkit[code] == kNoKeyCode) return std::nullopt;
  return static_cast<Key>(kFromToolkit[code]);
}

KeyPlatform key_platform(const gui::Context& context) {
  switch (context.os()) {
    case gui::OperatingSystem::Mac:
    case gui::OperatingSystem::Ios:
      return KeyPlatform::Mac;
    case gui::OperatingSystem::Windows:
      return KeyPlatform::Windows;
    case gui::OperatingSystem::Unknown:
    case gui::OperatingSystem::Android:
    case gui::OperatingSystem::Nix:
      break;
  }
  return KeyPlatform::Linux;
}

std::optional<Key> keymap_key_of(gui::Key key) {
  return key_from_toolkit(key);
}

bool keymap_ctrl_is_command(const gui::Context& context) {
  return key_platform(context) != KeyPlatform::Mac;
}

}  // namespace tessaphon::keymap
