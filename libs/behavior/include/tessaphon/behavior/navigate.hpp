#pragma once
// Moving a keyboard cursor over lists, trees, grids, rows, tables and free-form item views, with
// the selection anchor a range selection extends from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "tessaphon/behavior/geometry.hpp"
#include "tessaphon/behavior/steps.hpp"

namespace tessaphon::behavior {

// What a collection answers about its items. An item takes the cursor when it is focusable and
// not skipped.
class NavItems {
 public:
  virtual ~NavItems() = default;
  virtual std::size_t len() const = 0;
  virtual std::size_t depth(std::size_t) const { return 0; }
  virtual bool has_children(std::size_t) const { return false; }
  virtual bool is_expanded(std::size_t) const { return false; }
  virtual bool is_skipped(std::size_t) const { return false; }
  virtual bool is_focusable(std::size_t) const { return true; }
  // Items in row `r`; none past the last row.
  virtual std::optional<std::size_t> row_len(std::size_t) const { return std::nullopt; }
  // Column shift applied when moving from one row to another.
  virtual std::int64_t row_shift(std::size_t, std::size_t) const { return 0; }
  virtual std::size_t column_count() const { return 1; }
  // Empty cells before a grid's first item.
  virtual std::optional<std::size_t> grid_lead() const { return std::nullopt; }
  virtual std::optional<Rect> item_rect(std::size_t) const { return std::nullopt; }
};

struct NavCursor {
  bool has_cursor = false;
  std::size_t index = 0;
  bool anchored = false;
  std::size_t anchor = 0;
  std::size_t page = 1;    // items or rows per page step
  std::size_t column = 0;  // the focused column of a table
  bool wrap = false;
};

// Flags that come with a move.
struct MoveFlags {
  bool extend = false;  // extend the selection from the anchor
  bool jump = false;    // go to the far end
  bool alt = false;     // came from an Alt-arrow
  std::uint8_t unit = 0;  // 0 item or character, 1 word, 2 line, 4 document: for text carets
  friend bool operator==(const MoveFlags&, const MoveFlags&) = default;
};

enum class NavKind : std::uint8_t {
  List,
  Tree,
  GridRunOn,      // Left and Right run on across rows
  GridStrict,     // Left and Right stop at the row's edges
  Rows,           // rows of varying length
  Table,          // rows with a focused column
  Free,           // items placed anywhere
};

enum class NavOutcome : std::uint8_t { None, Moved, Expand, Collapse, ColumnChanged, NoPlace };

struct NavAnswer {
  NavOutcome outcome = NavOutcome::None;
  std::size_t index = 0;
  friend bool operator==(const NavAnswer&, const NavAnswer&) = default;
};

// Where the cursor goes for `intent`, or what happens instead; updates `cursor` on a move or a
// change of column.
NavAnswer navigate_items(NavKind kind, std::size_t columns, const NavItems& items, NavCursor& cursor, StepKind intent,
                         MoveFlags flags);

// The list moves of `navigate_items`.
std::optional<std::size_t> list_step(const NavItems& items, std::size_t page, bool wrap, std::size_t index,
                                     StepKind intent);

// The grid moves of `navigate_items`, over `columns` columns.
std::optional<std::size_t> grid_step(const NavItems& items, std::size_t page_rows, bool wrap, std::size_t index,
                                     StepKind intent, MoveFlags flags, std::size_t columns, bool run_on_rows);

}  // namespace tessaphon::behavior
