#include "sdl_events.hpp"

#include <SDL.h>

#include <array>
#include <cmath>
#include <string>
#include <optional>
#include <utility>

namespace tessaphon::gui {

namespace {

struct KeyMapping {
  SDL_Keycode sdl;
  Key key;
};

constexpr std::array<KeyMapping, 54> named_keys = {{
    {SDLK_DOWN, Key::ArrowDown},
    {SDLK_LEFT, Key::ArrowLeft},
    {SDLK_RIGHT, Key::ArrowRight},
    {SDLK_UP, Key::ArrowUp},
    {SDLK_ESCAPE, Key::Escape},
    {SDLK_TAB, Key::Tab},
    {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_RETURN, Key::Enter},
    {SDLK_RETURN2, Key::Enter},
    {SDLK_KP_ENTER, Key::Enter},
    {SDLK_SPACE, Key::Space},
    {SDLK_INSERT, Key::Insert},
    {SDLK_DELETE, Key::Delete},
    {SDLK_HOME, Key::Home},
    {SDLK_END, Key::End},
    {SDLK_PAGEUP, Key::PageUp},
    {SDLK_PAGEDOWN, Key::PageDown},
    {SDLK_COMMA, Key::Comma},
    {SDLK_PERIOD, Key::Period},
    {SDLK_MINUS, Key::Minus},
    {SDLK_KP_MINUS, Key::Minus},
    {SDLK_EQUALS, Key::Equals},
    {SDLK_SLASH, Key::Slash},
    {SDLK_KP_DIVIDE, Key::Slash},
    {SDLK_BACKSLASH, Key::Backslash},
    {SDLK_SEMICOLON, Key::Semicolon},
    {SDLK_QUOTE, Key::Quote},
    {SDLK_BACKQUOTE, Key::Backtick},
    {SDLK_LEFTBRACKET, Key::OpenBracket},
    {SDLK_RIGHTBRACKET, Key::CloseBracket},
    {SDLK_KP_0, Key::Num0},
    {SDLK_KP_1, Key::Num1},
    {SDLK_KP_2, Key::Num2},
    {SDLK_KP_3, Key::Num3},
    {SDLK_KP_4, Key::Num4},
    {SDLK_KP_5, Key::Num5},
    {SDLK_KP_6, Key::Num6},
    {SDLK_KP_7, Key::Num7},
    {SDLK_KP_8, Key::Num8},
    {SDLK_KP_9, Key::Num9},
    {SDLK_KP_PERIOD, Key::Period},
    {SDLK_PLUS, Key::Plus},
    {SDLK_KP_PLUS, Key::Plus},
    {SDLK_F21, Key::F21},
    {SDLK_F22, Key::F22},
    {SDLK_F23, Key::F23},
    {SDLK_F24, Key::F24},
    {SDLK_APPLICATION, Key::Menu},
    {SDLK_MENU, Key::Menu},
    {SDLK_COLON, Key::Colon},
    {SDLK_QUESTION, Key::Questionmark},
    {SDLK_EXCLAIM, Key::Exclamationmark},
}};

std::optional<Key> key_from_sdl(SDL_Keycode code) {
  // Letters, digits and the first function keys come in runs in both enumerations.
  if (code >= SDLK_a && code <= SDLK_z) {
    return static_cast<Key>(std::to_underlying(Key::A) + (code - SDLK_a));
  }
  if (code >= SDLK_0 && code <= SDLK_9) {
    return static_cast<Key>(std::to_underlying(Key::Num0) + (code - SDLK_0));
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) {
    return static_cast<Key>(std::to_underlying(Key::F1) + (code - SDLK_F1));
  }
  if (code >= SDLK_F13 && code <= SDLK_F20) {
    return static_cast<Key>(std::to_underlying(Key::F13) + (code - SDLK_F13));
  }
  for (const auto& m : named_keys) {
    if (m.sdl == code) return m.key;
  }
  return std::nullopt;
}

struct ScancodeMapping {
  SDL_Scancode scancode;
  Key key;
};

constexpr std::array<ScancodeMapping, 17> character_scancodes = {{
    {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},
    {SDL_SCANCODE_LEFTBRACKET, Key::OpenBracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::CloseBracket},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDL_SCANCODE_GRAVE, Key::Backtick},
    {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period},
    {SDL_SCANCODE_SLASH, Key::Slash},
}};

// The key at this position of a US keyboard.
std::optional<Key> physical_key_from_sdl(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    return static_cast<Key>(std::to_underlying(Key::A) + (code - SDL_SCANCODE_A));
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<Key>(std::to_underlying(Key::Num1) + (code - SDL_SCANCODE_1));
  }
  if (code == SDL_SCANCODE_0) return Key::Num0;
  if (code == SDL_SCANCODE_NONUSBACKSLASH) return Key::IntlBackslash;
  // Keys whose keycode is a character never equal their scancode's keycode.
  for (const auto& m : character_scancodes) {
    if (m.scancode == code) return m.key;
  }
  // Elsewhere the scancode's keycode is the key a US layout puts there.
  return key_from_sdl(SDL_SCANCODE_TO_KEYCODE(code));
}

Modifiers modifiers_from_sdl(Uint16 mod) {
  Modifiers m;
  m.alt = (mod & KMOD_ALT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.command = m.ctrl;
  return m;
}

std::optional<PointerButton> button_from_sdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return PointerButton::Primary;
    case SDL_BUTTON_RIGHT:
      return PointerButton::Secondary;
    case SDL_BUTTON_MIDDLE:
      return PointerButton::Middle;
    case SDL_BUTTON_X1:
      return PointerButton::Extra1;
    case SDL_BUTTON_X2:
      return PointerButton::Extra2;
    default:
      return std::nullopt;
  }
}

// Kept out of line: g++ 12 inlines the vector's growth into every caller and then misreports the
// variant's members as maybe-uninitialised.
[[gnu::noinline]] void add(RawInput& input, Event event) {
  input.events.push_back(std::move(event));
}

// The window an event belongs to, or 0 for events of the whole application.
Uint32 event_window(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    case SDL_DROPFILE:
      return e.drop.windowID;
    default:
      return 0;
  }
}

bool is_modifier_key(SDL_Keycode code) {
  switch (code) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
      return true;
    default:
      return false;
  }
}

enum class ClipboardCommand : std::uint8_t { None, Copy, Cut, Paste };

// The platform's clipboard shortcuts: Ctrl with C, X or V, and the older Ctrl+Insert,
// Shift+Delete and Shift+Insert.
ClipboardCommand clipboard_command(std::optional<Key> key, Modifiers m) {
  if (!key || m.alt) return ClipboardCommand::None;
  if (m.command && !m.shift) {
    switch (*key) {
      case Key::C:
      case Key::Insert:
        return ClipboardCommand::Copy;
      case Key::X:
        return ClipboardCommand::Cut;
      case Key::V:
        return ClipboardCommand::Paste;
      default:
        return ClipboardCommand::None;
    }
  }
  if (m.shift && !m.command) {
    if (*key == Key::Delete) return ClipboardCommand::Cut;
    if (*key == Key::Insert) return ClipboardCommand::Paste;
  }
  return ClipboardCommand::None;
}

std::string clipboard_text() {
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return {};
  std::string copy(text);
  SDL_free(text);
  return copy;
}

void translate_key(const SDL_KeyboardEvent& k, bool pressed, const TranslationContext& context,
                   RawInput& input) {
  const Modifiers mods = modifiers_from_sdl(k.keysym.mod);
  // The windowing layer updates its modifier state before it reports the modifier key itself.
  if (is_modifier_key(k.keysym.sym)) {
    if (k.repeat == 0) add(input, ModifiersChangedEvent{mods});
    return;
  }
  const std::optional<Key> key = key_from_sdl(k.keysym.sym);
  const std::optional<Key> physical = physical_key_from_sdl(k.keysym.scancode);
  if (key) add(input, KeyEvent{*key, pressed, k.repeat != 0, mods, physical});
  if (!pressed) return;
  // A layout without Latin letters still copies with the key where C sits.
  switch (clipboard_command(key ? key : physical, mods)) {
    case ClipboardCommand::Copy:
      add(input, CopyEvent{});
      break;
    case ClipboardCommand::Cut:
      add(input, CutEvent{});
      break;
    case ClipboardCommand::Paste:
      if (context.clipboard_text != nullptr) {
        if (std::string text = context.clipboard_text(); !text.empty()) {
          add(input, PasteEvent{std::move(text)});
        }
      }
      break;
    case ClipboardCommand::None:
      break;
  }
}

// A two-finger gesture: SDL gives the change of the fingers' spread in units of the touch
// surface, so one plus that change is the step's zoom factor.
void translate_gesture(const SDL_MultiGestureEvent& g, RawInput& input) {
  if (g.dDist != 0.0f) {
    const float factor = 1.0f + g.dDist;
    if (std::isfinite(factor) && factor > 0.0f) add(input, ZoomEvent{factor});
  }
  if (g.dTheta != 0.0f && std::isfinite(g.dTheta)) add(input, RotateEvent{g.dTheta});
}

}  // namespace

void translate_event(const SDL_Event& e, const TranslationContext& context, RawInput& input,
                     Collected& got) {
  const auto points = [zoom = context.zoom](Sint32 x, Sint32 y) {
    return Vec2{static_cast<float>(x) / zoom, static_cast<float>(y) / zoom};
  };
  switch (e.type) {
    case SDL_QUIT:
      got.close_requested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          got.close_requested = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          add(input, WindowFocusedEvent{true});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          add(input, WindowFocusedEvent{false});
          break;
        case SDL_WINDOWEVENT_LEAVE:
          add(input, PointerGoneEvent{});
          break;
        default:
          break;  // size, position and state are read from the window each frame
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      translate_key(e.key, e.type == SDL_KEYDOWN, context, input);
      break;
    case SDL_TEXTINPUT:
      add(input, TextEvent{e.text.text});
      break;
    case SDL_MOUSEMOTION:
      add(input, PointerMovedEvent{points(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (auto button = button_from_sdl(e.button.button)) {
        add(input, PointerButtonEvent{points(e.button.x, e.button.y), *button,
                                      e.type == SDL_MOUSEBUTTONDOWN, context.held});
      }
      break;
    case SDL_MOUSEWHEEL: {
      // SDL reports wheel steps in lines and tells no gesture phase, so every step stands alone.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      add(input, MouseWheelEvent{Vec2{e.wheel.preciseX * flip, e.wheel.preciseY * flip},
                                 context.held, WheelUnit::Line, WheelPhase::None});
      break;
    }
    case SDL_MULTIGESTURE:
      translate_gesture(e.mgesture, input);
      break;
    case SDL_DROPFILE:
      if (e.drop.file != nullptr) input.dropped_files.emplace_back(e.drop.file);
      break;
    default:
      break;
  }
}

SdlEvents::SdlEvents(std::uint32_t window_id)
    : window_id_(window_id), wake_type_(SDL_RegisterEvents(1)) {}

std::function<void()> SdlEvents::poster() const {
  const std::uint32_t type = wake_type_;
  return [type] {
    if (type == static_cast<std::uint32_t>(-1)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };
}

Modifiers SdlEvents::current_modifiers() {
  return modifiers_from_sdl(SDL_GetModState());
}

Collected SdlEvents::collect(RawInput& input, int wait_ms, float zoom) {
  Collected got;
  SDL_Event e;
  bool have = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) != 0 : SDL_PollEvent(&e) != 0;
  for (; have; have = SDL_PollEvent(&e) != 0) {
    if (e.type == wake_type_) continue;  // what the wake-up asks for is on the wake line
    got.input = true;
    const Uint32 window = event_window(e);
    if (window != 0 && window != window_id_) {
      if (e.type == SDL_DROPFILE) SDL_free(e.drop.file);
      continue;
    }
    const TranslationContext context{zoom, current_modifiers(), clipboard_text};
    translate_event(e, context, input, got);
    if (e.type == SDL_DROPFILE && e.drop.file != nullptr) SDL_free(e.drop.file);
  }
  return got;
}

}  // namespace tessaphon::gui
