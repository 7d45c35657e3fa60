#pragma once
// What the context keeps of the UI beyond input: widget rectangles, layers and their areas,
// keyboard focus, the input-method request and the two styles.
#include <array>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/id.hpp"

namespace tessaphon::gui {

// How a widget answers the pointer and the keyboard.
struct Sense {
  bool click = false;
  bool drag = false;
  bool focusable = false;
  friend bool operator==(const Sense&, const Sense&) = default;
};

struct WidgetRect {
  Id id;
  Rect rect;
  // Where the pointer reaches it; may exceed `rect`.
  Rect interact_rect;
  Sense sense;
  bool enabled = true;
  friend bool operator==(const WidgetRect&, const WidgetRect&) = default;
};

// The widgets under the pointer that would take a click and a drag; 0 for none.
struct HitIds {
  std::uint64_t click = 0;
  std::uint64_t drag = 0;
  friend bool operator==(const HitIds&, const HitIds&) = default;
};

// Layers are painted bottom to top by order, then by the layer order within one order.
enum class LayerOrder : std::uint8_t { Background, Middle, Foreground, Tooltip, Debug };

struct LayerId {
  LayerOrder order = LayerOrder::Middle;
  Id id;
  friend bool operator==(const LayerId&, const LayerId&) = default;
  friend auto operator<=>(const LayerId&, const LayerId&) = default;
};

struct AreaState {
  Rect rect;
  bool interactable = true;
  // A modal area takes interaction from every layer below it.
  bool modal = false;
  friend bool operator==(const AreaState&, const AreaState&) = default;
};

// Which keys a focused widget keeps for itself instead of letting them move the focus.
struct EventFilter {
  bool tab = false;
  bool horizontal_arrows = false;
  bool vertical_arrows = false;
  bool escape = false;
  friend bool operator==(const EventFilter&, const EventFilter&) = default;
};

inline constexpr std::uint8_t kFocusMarkUnset = 0;
inline constexpr std::uint8_t kFocusMarkRequested = 2;

struct FocusState {
  std::optional<Id> focused;
  EventFilter filter;
  std::uint8_t mark = kFocusMarkUnset;
  // Raised when the focus moved to another widget in this pass.
  bool changed = false;
  friend bool operator==(const FocusState&, const FocusState&) = default;
};

// An empty rectangle for an unknown place: min at +infinity, max at -infinity.
inline constexpr Rect kNothingRect{
    {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
    {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}};

// What a text field asks of the input method: where the text and the cursor are, and which
// widget the composed text goes to.
struct ImeRequest {
  std::optional<std::string> surrounding_text;
  std::uint64_t owner = 0;
  // Travels with the owner id; the input-method glue gives it its meaning.
  std::uint64_t owner_word = 0;
  Rect text_rect = kNothingRect;
  Rect cursor_rect = kNothingRect;
  std::array<std::uint64_t, 2> handle{};
  bool handle_set = false;
  std::array<bool, 2> glue_flags{};
  friend bool operator==(const ImeRequest&, const ImeRequest&) = default;
};

// The part of the look that the UI framework sets on both styles alike.
struct Style {
  bool dark = true;
  // Set each pass from the text environment (the framework decides what it means).
  std::uint8_t text_flag = 0;
  Vec2 interact_size{40.0f, 18.0f};
  friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace tessaphon::gui
