#pragma once
// Editing a text in place: the per-id edit state (selection and undo history) kept in the
// context's data store, and the show that applies a pass's keys and typed text to a text, lays it
// out through a layouter slot and reports what happened. Positions are character indices
// (Unicode scalar values), never byte offsets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/galley.hpp"

namespace tessaphon::gui {

// Characters of UTF-8 text: bytes that are not continuation bytes.
std::size_t utf8_char_count(std::string_view text);
// The byte offset of character `index`; the text's length at or past its end.
std::size_t utf8_byte_offset(std::string_view text, std::size_t index);

struct TextSelection {
  std::size_t anchor = 0;
  std::size_t caret = 0;  // the end that moves
  bool empty() const { return anchor == caret; }
  std::size_t lower() const { return anchor < caret ? anchor : caret; }
  std::size_t upper() const { return anchor < caret ? caret : anchor; }
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

struct UndoPoint {
  TextSelection selection;
  std::string text;
  friend bool operator==(const UndoPoint&, const UndoPoint&) = default;
};

// An undo history that records a point once the text has stayed unchanged for the stable time,
// or at the latest after the auto-save interval of continuous change.
class TextUndoer {
 public:
  static constexpr std::size_t kMaxPoints = 100;
  static constexpr double kStableSeconds = 1.0;
  static constexpr double kAutoSaveSeconds = 30.0;

  // Tells the history the current point at `time` (seconds).
  void feed(double time, const UndoPoint& current);
  bool has_undo(const UndoPoint& current) const;
  bool has_redo(const UndoPoint& current) const;
  // The point to go back (or forward) to from `current`, none when there is none.
  std::optional<UndoPoint> undo(const UndoPoint& current);
  std::optional<UndoPoint> redo(const UndoPoint& current);
  std::size_t undo_count() const { return undos_.size(); }

 private:
  struct Flux {
    double started = 0.0;
    double changed = 0.0;
    UndoPoint latest;
  };
  std::vector<UndoPoint> undos_;
  std::vector<UndoPoint> redos_;
  std::optional<Flux> flux_;
};

struct TextEditState {
  std::optional<TextSelection> selection;
  TextUndoer undoer;
  std::optional<std::pair<std::size_t, std::size_t>> ime_range;  // composed range, if any
};

std::optional<TextEditState> text_edit_state_get(Context& ctx, Id id);
void text_edit_state_put(Context& ctx, Id id, TextEditState state);
// Sets the selection, making a state when there is none; a range other than the old one (as an
// unordered pair) forgets the composed range.
void text_edit_state_load(Context& ctx, Id id, std::size_t anchor, std::size_t caret);

// The layouter slot: text and wrap width to a laid-out text.
using TextLayouter =
    std::function<std::shared_ptr<const Galley>(Context& ctx, std::string_view text, float wrap_width)>;

struct TextEditShow {
  Id id;
  Rect rect;
  bool editable = true;
  bool multiline = false;
  TextLayouter layouter;  // empty: one section in the default format
  // Enter starts a new line of a multi-line text (it is reported either way).
  bool newline_on_enter = true;
};

struct TextEditOutput {
  std::shared_ptr<const Galley> galley;
  std::optional<Rect> caret_rect;
  float content_height = 0.0f;
  bool changed = false;
  bool focused = false;
  bool lost_focus = false;
  bool enter_pressed = false;
  bool clicked = false;
};

// One pass of an edited text: a primary click inside the rectangle focuses it, a click outside it or
// Escape lets the focus go, and a press inside a focused text puts the caret there; while focused
// and editable, typed text, Backspace, Delete, the horizontal arrows, Home and End, and Enter (a
// new line in a multi-line text) edit `text`. The state's selection and undo history are updated.
TextEditOutput show_text_edit(Context& ctx, const TextEditShow& show, std::string& text);

}  // namespace tessaphon::gui
