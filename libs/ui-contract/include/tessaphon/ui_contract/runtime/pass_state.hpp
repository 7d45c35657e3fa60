#pragma once
// The UI runtime's state of a GUI context across passes: one set of records per viewport (focus,
// text environments, drop targets, pointer, text edits, layers, window requests and the pass's
// frame record) and the records of the whole context (the active drag, pointer positions shared
// between native windows, the measuring depth, windows asked to close). It is kept in the
// context's typed data under the service key and reached by visits.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/runtime/focus_record.hpp"
#include "tessaphon/ui_contract/runtime/pass_drag_types.hpp"
#include "tessaphon/ui_contract/runtime/text_env.hpp"

namespace tessaphon::ui_contract {

// The id under which the runtime keeps its shared services in a context's typed data, one entry
// per service type.
gui::Id service_key();

// What the pass's input says of the pointer and the keys, plus the marks the pass leaves.
struct FrameRecord {
  std::optional<gui::Vec2> pointer;
  std::uint32_t key_word = 0;         // bit 0, the third and the fourth byte: drop-effect keys
  std::uint8_t released_button = 255;  // released in this pass, 255 none
  std::uint8_t held_buttons = 0;       // bit n: button n held
  std::uint8_t press_button = 255;     // pressed in this pass, 255 none
  std::uint32_t read_mask = 0;
  bool repaint_asked = false;
  bool drag_end = false;  // the pointer asks to end a drag that began here
};

struct PointerRecord {
  std::optional<gui::Rect> screen_rect;
  std::optional<gui::Vec2> screen_pos;
};

// Input-method events queued per field.
struct ImeCommit {
  std::string text;
};
struct ImePreedit {
  std::string text;
};
using ImeEvent = std::variant<ImeCommit, ImePreedit>;

struct CaretArea {
  std::uint64_t field = 0;
  gui::Rect rect, caret;
};

struct TextEditRecord {
  std::map<std::uint64_t, std::vector<ImeEvent>> ime;
  std::map<std::uint64_t, std::string> injected;
  std::map<std::uint64_t, std::shared_ptr<const std::string>> pastes;  // by parent id
  std::map<std::uint64_t, bool> read_only;
  std::optional<CaretArea> caret_area;
};

struct WindowRequest {
  std::uint8_t kind = 0;  // 4 show the cursor, 5 the not-allowed cursor
  std::uint8_t cursor = 0;
  friend bool operator==(const WindowRequest&, const WindowRequest&) = default;
};

struct DragOutcomeSlot {
  double time = -1.0;
  std::uint8_t outcome = 255;
};

struct ViewportRecords {
  FocusRecord focus;
  TextEnvRef current_env;
  FxMap<TextEnvRef> envs;
  DropTargetRecord drop_targets;
  PointerRecord pointer;
  TextEditRecord text_edit;
  FxSet layers;
  std::vector<WindowRequest> window_requests;
  DragOutcomeSlot drag_outcome;
  FrameRecord frame;
  std::vector<std::uint64_t> id_stack;  // of the stamped record; its top is a target's scope
  // Edit commands a field handed on to the command board for the application's own handler.
  std::vector<std::uint8_t> offered_edit_commands;
  // Texts recorded for pointer hit tests, and selectable texts folded into their owner: (text,
  // owner) pairs of this pass.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> text_widgets;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> folds;
  // What the windowing glue reports of files dragged from the operating system over the window.
  std::vector<HoveredFile> hovered_files;
  std::vector<DroppedItem> dropped_items;
  std::vector<DroppedFile> queued_files;
};

struct PassState {
  std::map<gui::ViewportId, ViewportRecords> viewports;
  std::optional<ActiveDrag> drag;
  std::optional<gui::Vec2> global_pointer;
  std::optional<gui::Vec2> published_pointer;
  std::uint32_t measure_depth = 0;
  std::vector<std::uint64_t> close_list;
};

// Runs `visit` on the context's pass state, made on first use.
PassState& pass_state_of(gui::Context& ctx);
template <typename F>
decltype(auto) visit_pass_state(gui::Context& ctx, F&& visit) {
  return visit(pass_state_of(ctx));
}
ViewportRecords& viewport_records(PassState& state, gui::ViewportId viewport);

// The start of a pass of the current viewport: the focus tables rotate, the per-pass records of
// the viewport start empty and its frame record is read from the pass's input.
void pass_state_begin(gui::Context& ctx);

// The pass stamp: the context's pass count as the drags read it.
std::uint64_t pass_stamp(gui::Context& ctx);

// Marks the frame record and asks for another pass of the viewport.
void request_pass_for_viewport(gui::Context& ctx, gui::ViewportId viewport);

}  // namespace tessaphon::ui_contract
