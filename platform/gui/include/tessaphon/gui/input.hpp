#pragma once
// What the windowing layer hands the toolkit before each frame.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessaphon/gui/geometry.hpp"

namespace tessaphon::gui {

// Logical keys: the key as the active keyboard layout labels it.
// clang-format off
enum class Key : std::uint8_t {
  ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
  Escape, Tab, Backspace, Enter, Space,
  Insert, Delete, Home, End, PageUp, PageDown,
  Comma, Period, Minus, Plus, Equals, Slash, Backslash, Semicolon, Quote, Backtick,
  OpenBracket, CloseBracket,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  F13, F14, F15, F16, F17, F18, F19, F20,
  F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
  // The context-menu key and the extra key beside the left Shift of ISO keyboards.
  Menu, IntlBackslash,
  // Characters that need Shift on a US keyboard but sit on their own keys on other layouts.
  Colon, Pipe, Questionmark, Exclamationmark, OpenCurlyBracket, CloseCurlyBracket,
};
// clang-format on

// The enumerator's own spelling: "ArrowDown", "Num0", "A", "F12".
std::string_view key_name(Key key);
std::optional<Key> key_from_name(std::string_view name);

// The operating system the toolkit runs on, as far as it can tell.
enum class OperatingSystem : std::uint8_t { Unknown, Android, Ios, Nix, Mac, Windows };

// The system this program was built for.
OperatingSystem build_operating_system();

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle, Extra1, Extra2 };

// "Primary", "Secondary", "Middle", "Extra1", "Extra2".
std::string_view pointer_button_name(PointerButton button);
std::optional<PointerButton> pointer_button_from_name(std::string_view name);

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  // The Command key of Apple keyboards; never set on Linux.
  bool mac_cmd = false;
  // The shortcut modifier of the platform: Ctrl on Linux.
  bool command = false;
  bool any() const { return alt || ctrl || shift || mac_cmd || command; }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
  Key key = Key::Escape;
  bool pressed = false;
  bool repeat = false;
  Modifiers modifiers;
  // The key at this position of a US keyboard, when the windowing layer knows it.
  std::optional<Key> physical_key;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The modifier keys changed without another key event.
struct ModifiersChangedEvent {
  Modifiers modifiers;
  friend bool operator==(const ModifiersChangedEvent&, const ModifiersChangedEvent&) = default;
};

// Typed text, UTF-8.
struct TextEvent {
  std::string text;
  friend bool operator==(const TextEvent&, const TextEvent&) = default;
};

struct PointerMovedEvent {
  Vec2 pos;
  friend bool operator==(const PointerMovedEvent&, const PointerMovedEvent&) = default;
};

struct PointerButtonEvent {
  Vec2 pos;
  PointerButton button = PointerButton::Primary;
  bool pressed = false;
  Modifiers modifiers;
  friend bool operator==(const PointerButtonEvent&, const PointerButtonEvent&) = default;
};

// The pointer left the window.
struct PointerGoneEvent {
  friend bool operator==(const PointerGoneEvent&, const PointerGoneEvent&) = default;
};

enum class WheelUnit : std::uint8_t { Point, Line, Page };
// Where a touchpad gesture stands; a plain wheel notch has none.
enum class WheelPhase : std::uint8_t { None, Start, Move, End };

// Positive y scrolls up, positive x to the right; `unit` says what one step of `delta` is.
struct MouseWheelEvent {
  Vec2 delta;
  Modifiers modifiers;
  WheelUnit unit = WheelUnit::Line;
  WheelPhase phase = WheelPhase::None;
  friend bool operator==(const MouseWheelEvent&, const MouseWheelEvent&) = default;
};

// A pinch or keyboard zoom: multiply the zoom by `factor`.
struct ZoomEvent {
  float factor = 1.0f;
  friend bool operator==(const ZoomEvent&, const ZoomEvent&) = default;
};

// A two-finger rotation, in radians, clockwise.
struct RotateEvent {
  float angle = 0.0f;
  friend bool operator==(const RotateEvent&, const RotateEvent&) = default;
};

// The platform's copy, cut and paste commands.
struct CopyEvent {
  friend bool operator==(const CopyEvent&, const CopyEvent&) = default;
};
struct CutEvent {
  friend bool operator==(const CutEvent&, const CutEvent&) = default;
};
struct PasteEvent {
  std::string text;
  friend bool operator==(const PasteEvent&, const PasteEvent&) = default;
};

struct WindowFocusedEvent {
  bool focused = false;
  friend bool operator==(const WindowFocusedEvent&, const WindowFocusedEvent&) = default;
};

using Event =
    std::variant<KeyEvent, TextEvent, PointerMovedEvent, PointerButtonEvent, PointerGoneEvent,
                 MouseWheelEvent, WindowFocusedEvent, ModifiersChangedEvent, ZoomEvent,
                 RotateEvent, CopyEvent, CutEvent, PasteEvent>;

// A native window of the event loop. The main window is the id with all bits set.
struct ViewportId {
  std::uint64_t value = ~std::uint64_t{0};
  friend bool operator==(const ViewportId&, const ViewportId&) = default;
  friend auto operator<=>(const ViewportId&, const ViewportId&) = default;
};
inline constexpr ViewportId kRootViewport{};

// The window as the desktop reports it at the start of a frame. Unknown values are empty.
struct ViewportInfo {
  // The client area on the desktop, in points.
  std::optional<Rect> inner_rect;
  // The window with its frame, in points.
  std::optional<Rect> outer_rect;
  // The monitor that holds the window, in points.
  std::optional<Vec2> monitor_size;
  // Frame-buffer pixels per logical desktop pixel (above 1 on a high-density screen).
  std::optional<float> native_pixels_per_point;
  std::optional<bool> maximized;
  std::optional<bool> minimized;
  std::optional<bool> fullscreen;
  std::optional<bool> focused;
  // The user asked to close the window (its close button, or the desktop's quit request).
  bool close_requested = false;
  friend bool operator==(const ViewportInfo&, const ViewportInfo&) = default;
};

struct RawInput {
  // The window this input is for.
  ViewportId viewport_id = kRootViewport;
  // What the windowing layer reports of each of its windows; the entry of `viewport_id` is
  // always there once the loop delivers the input.
  std::map<ViewportId, ViewportInfo> viewports;
  // The whole screen in points, when the windowing layer knows it.
  std::optional<Rect> screen_rect;
  // The largest texture side the renderer accepts, when it says.
  std::optional<std::uint32_t> max_texture_side;
  // Seconds since the event loop started.
  double time = 0.0;
  // The modifier keys held at the start of the frame.
  Modifiers modifiers;
  std::vector<Event> events;
  // Files dropped on the window, as paths.
  std::vector<std::string> dropped_files;
  // The report of the input's own window: a copy (empty when `viewports` holds none for it), or
  // the entry itself, made when missing.
  ViewportInfo viewport() const;
  ViewportInfo& viewport();
  friend bool operator==(const RawInput&, const RawInput&) = default;
};

}  // namespace tessaphon::gui
