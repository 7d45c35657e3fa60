#pragma once
// Key presses handed to the framework's key handling from outside the keyboard (a control
// client's key request), taken in by the next pass of their window.
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/keymap/key.hpp"

namespace tessaphon::ui_contract {

struct KeyIntent {
  keymap::Key key = keymap::Key::Escape;
  keymap::Modifiers chord;
  friend bool operator==(const KeyIntent&, const KeyIntent&) = default;
};

// Queues a press for the window's next pass and asks for that pass.
void queue_key_intent(gui::Context& ctx, gui::ViewportId viewport, KeyIntent intent);

// True when every queued press has been taken by a pass.
bool key_intents_consumed(gui::Context& ctx);

// The window's queued presses, in order; the key handling of its pass takes them.
std::vector<KeyIntent> take_key_intents(gui::Context& ctx, gui::ViewportId viewport);

// Forgets every queued press (their request gave up), so none fires later.
void drop_key_intents(gui::Context& ctx);

}  // namespace tessaphon::ui_contract
