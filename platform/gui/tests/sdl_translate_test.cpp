// What each windowing-layer event becomes in the toolkit's raw input, read from events built by
// hand: no window or display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdl_events.hpp"

namespace {

using namespace tessaphon::gui;

std::string clipboard_hello() { return "hello"; }
std::string clipboard_empty() { return {}; }

SDL_Event key_event(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod,
                    Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event gesture(float d_theta, float d_dist) {
  SDL_Event e{};
  e.type = SDL_MULTIGESTURE;
  e.mgesture.dTheta = d_theta;
  e.mgesture.dDist = d_dist;
  e.mgesture.numFingers = 2;
  return e;
}

SDL_Event wheel(float x, float y, Uint32 direction) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseX = x;
  e.wheel.preciseY = y;
  e.wheel.direction = direction;
  return e;
}

constexpr Modifiers kCtrl{.ctrl = true, .command = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true, .command = true};
constexpr Modifiers kAltCtrl{.alt = true, .ctrl = true, .command = true};

KeyEvent key(Key k, Modifiers m, std::optional<Key> physical, bool pressed = true,
             bool repeat = false) {
  return KeyEvent{k, pressed, repeat, m, physical};
}

struct Case {
  const char* name;
  SDL_Event event;
  std::vector<Event> expected;
  std::string (*clipboard)() = clipboard_hello;
  Modifiers held = {};
};

TEST(SdlTranslate, EventsBecomeTheToolkitsInput) {
  const std::vector<Case> cases = {
      {"ctrl pressed", key_event(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL),
       {ModifiersChangedEvent{kCtrl}}},
      {"shift released", key_event(SDL_KEYUP, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_NONE),
       {ModifiersChangedEvent{}}},
      {"held ctrl repeating",
       key_event(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 1), {}},
      {"ctrl+c copies", key_event(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL),
       {key(Key::C, kCtrl, Key::C), CopyEvent{}}},
      {"ctrl+x cuts", key_event(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_RCTRL),
       {key(Key::X, kCtrl, Key::X), CutEvent{}}},
      {"ctrl+v pastes the clipboard", key_event(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL),
       {key(Key::V, kCtrl, Key::V), PasteEvent{"hello"}}},
      {"ctrl+v with an empty clipboard",
       key_event(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL),
       {key(Key::V, kCtrl, Key::V)},
       clipboard_empty},
      {"ctrl+v released", key_event(SDL_KEYUP, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL),
       {key(Key::V, kCtrl, Key::V, false)}},
      {"ctrl+insert copies", key_event(SDL_KEYDOWN, SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LCTRL),
       {key(Key::Insert, kCtrl, Key::Insert), CopyEvent{}}},
      {"shift+delete cuts", key_event(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LSHIFT),
       {key(Key::Delete, kShift, Key::Delete), CutEvent{}}},
      {"shift+insert pastes",
       key_event(SDL_KEYDOWN, SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT),
       {key(Key::Insert, kShift, Key::Insert), PasteEvent{"hello"}}},
      {"ctrl+shift+c is no copy",
       key_event(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT),
       {key(Key::C, kCtrlShift, Key::C)}},
      {"alt+ctrl+v is no paste",
       key_event(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LALT),
       {key(Key::V, kAltCtrl, Key::V)}},
      // Keys whose keycodes are characters keep their place on the keyboard too.
      {"a layout's comma on the US period key",
       key_event(SDL_KEYDOWN, SDLK_COMMA, SDL_SCANCODE_PERIOD, KMOD_NONE),
       {key(Key::Comma, {}, Key::Period)}},
      {"escape", key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE),
       {key(Key::Escape, {}, Key::Escape)}},
      {"a layout's slash on the US minus key",
       key_event(SDL_KEYUP, SDLK_SLASH, SDL_SCANCODE_MINUS, KMOD_NONE),
       {key(Key::Slash, {}, Key::Minus, false)}},
      {"plain c is a key only", key_event(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_NONE),
       {key(Key::C, {}, Key::C)}},
      // A Cyrillic layout: the key is no Latin letter, but the key where C sits still copies.
      {"ctrl on a non-Latin layout copies",
       key_event(SDL_KEYDOWN, 0x0441, SDL_SCANCODE_C, KMOD_LCTRL), {CopyEvent{}}},
      {"pinch apart zooms in", gesture(0.0f, 0.25f), {ZoomEvent{1.25f}}},
      {"pinch together zooms out", gesture(0.0f, -0.5f), {ZoomEvent{0.5f}}},
      {"a pinch that would invert is dropped", gesture(0.0f, -1.0f), {}},
      {"twist rotates", gesture(0.5f, 0.0f), {RotateEvent{0.5f}}},
      {"twist and pinch together", gesture(-0.25f, 0.5f), {ZoomEvent{1.5f}, RotateEvent{-0.25f}}},
      {"a still gesture adds nothing", gesture(0.0f, 0.0f), {}},
      {"wheel notch", wheel(0.0f, 1.0f, SDL_MOUSEWHEEL_NORMAL),
       {MouseWheelEvent{{0.0f, 1.0f}, kShift, WheelUnit::Line, WheelPhase::None}},
       clipboard_hello,
       kShift},
      {"flipped wheel", wheel(0.5f, -2.0f, SDL_MOUSEWHEEL_FLIPPED),
       {MouseWheelEvent{{-0.5f, 2.0f}, {}, WheelUnit::Line, WheelPhase::None}}},
  };
  for (const Case& c : cases) {
    RawInput input;
    Collected got;
    translate_event(c.event, {.zoom = 1.0f, .held = c.held, .clipboard_text = c.clipboard},
                    input, got);
    EXPECT_EQ(input.events, c.expected) << c.name;
    EXPECT_FALSE(got.close_requested) << c.name;
  }
}

TEST(SdlTranslate, PointerPositionsArePointsAndPressesCarryTheHeldModifiers) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 300;
  e.button.y = 150;
  RawInput input;
  Collected got;
  translate_event(e, {.zoom = 1.5f, .held = kCtrl}, input, got);
  EXPECT_EQ(input.events, (std::vector<Event>{PointerButtonEvent{
                              {200.0f, 100.0f}, PointerButton::Secondary, true, kCtrl}}));
}

TEST(SdlTranslate, PasteWithoutAClipboardReaderAddsOnlyTheKey) {
  RawInput input;
  Collected got;
  translate_event(key_event(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL), {}, input, got);
  EXPECT_EQ(input.events, (std::vector<Event>{key(Key::V, kCtrl, Key::V)}));
}

TEST(SdlTranslate, QuitAsksToClose) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  RawInput input;
  Collected got;
  translate_event(e, {}, input, got);
  EXPECT_TRUE(got.close_requested);
  EXPECT_TRUE(input.events.empty());
}

}  // namespace
