#pragma once
// The records of drag and drop over the pass state: the one active drag of a context, the drop
// targets each viewport registers every pass, and files dragged in from the operating system.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/input.hpp"
#include "tessaphon/gui/type_id.hpp"
#include "tessaphon/ui_contract/runtime/text_env.hpp"

namespace tessaphon::ui_contract {

enum class DropEffect : std::uint8_t { Move = 0, Copy = 1, Link = 2, None = 3 };

// A shared value with its type identity.
struct DragValue {
  gui::TypeId type;
  std::shared_ptr<const void> value;
};
template <typename T>
DragValue drag_value(T value) {
  return {gui::type_id_of<T>(), std::make_shared<const T>(std::move(value))};
}

struct DroppedFile {
  std::string name;
  std::string mime;
  std::optional<std::string> path;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  friend bool operator==(const DroppedFile& a, const DroppedFile& b) {
    return a.name == b.name && a.mime == b.mime && a.path == b.path &&
           (a.bytes == b.bytes || (a.bytes && b.bytes && *a.bytes == *b.bytes));
  }
};

// A file hovering over a window, as the windowing glue reports it.
struct HoveredFile {
  std::string path;
  std::string mime;
};

// An item dropped on a window: its text (a path or a name) and, when asked, its bytes.
struct DroppedItem {
  std::string text;
  std::function<std::optional<std::vector<std::uint8_t>>()> bytes;
};

// Kind 2 a rectangle, 3 a line, 0 and 1 a rectangle with a line.
struct DropShape {
  std::uint8_t kind = 2;
  std::vector<gui::Vec2> points;
};

struct DropTarget {
  std::uint64_t layer = 0;
  std::uint8_t layer_order = 0;
  std::uint64_t owner = 0;
  std::shared_ptr<const void> handle;
  std::uint64_t scope = 0;
  DropShape shape;
  std::uint32_t index = 0;
  bool fallback = false;
  bool takes_files = false;
  DropEffect effect = DropEffect::Move;
};

struct DropTargetRecord {
  std::vector<DropTarget> targets;
  std::uint64_t chosen_owner = 0;  // 0: none
  std::uint32_t chosen_index = 0;
  bool chosen_regular = false;  // the chosen target lacks the fallback flag
  std::optional<gui::Vec2> chosen_at;
};

enum class DragPhase : std::uint8_t { Dragging = 0, Released = 1 };

struct DragReceipt {
  std::uint64_t source = 0;
  std::array<std::uint8_t, 16> target_data{};
  std::uint64_t stamp = 0;
  std::uint8_t effect = 255;  // 255: none yet
};

struct HoveredTarget {
  gui::ViewportId viewport;
  std::uint64_t owner = 0;
  std::uint32_t index = 0;
  std::shared_ptr<const void> handle;
  DropShape shape;
};

struct ActiveDrag {
  DragPhase phase = DragPhase::Dragging;
  std::uint64_t released_at = 0;
  bool files_seen = false;
  std::uint64_t files_seen_at = 0;
  std::shared_ptr<const void> preview;
  std::vector<DragValue> items;
  std::vector<DroppedFile> pending_files;
  std::optional<HoveredTarget> hovered_target;
  std::uint64_t source_id = 0;
  gui::ViewportId origin_viewport;
  DragValue payload;
  std::uint64_t source_viewport = 0;
  TextEnvRef text_env;
  std::uint64_t started_at = 0;
  std::optional<gui::Vec2> file_position;
  bool delivered = false;
  bool from_files = false;
  std::uint8_t button = 0;
  DragReceipt receipt;
};

}  // namespace tessaphon::ui_contract
