#include "tessaphon/behavior/navigate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessaphon::behavior {

namespace {

bool valid(const NavItems& items, std::size_t i) { return items.is_focusable(i) && !items.is_skipped(i); }

std::optional<std::size_t> first_valid(const NavItems& items) {
  const std::size_t n = items.len();
  for (std::size_t i = 0; i < n; ++i)
    if (valid(items, i)) return i;
  return std::nullopt;
}

std::optional<std::size_t> last_valid(const NavItems& items) {
  for (std::size_t i = items.len(); i-- > 0;)
    if (valid(items, i)) return i;
  return std::nullopt;
}

// The next valid item after i; with wrap the search runs once round the whole list.
std::optional<std::size_t> next_valid(const NavItems& items, std::size_t i, bool wrap) {
  const std::size_t n = items.len();
  if (wrap) {
    for (std::size_t k = 1; k <= n; ++k)
      if (const std::size_t j = (i + k) % n; valid(items, j)) return j;
    return std::nullopt;
  }
  for (std::size_t j = i + 1; j < n; ++j)
    if (valid(items, j)) return j;
  return std::nullopt;
}

std::optional<std::size_t> previous_valid(const NavItems& items, std::size_t i, bool wrap) {
  const std::size_t n = items.len();
  if (wrap) {
    for (std::size_t k = 1; k <= n; ++k)
      if (const std::size_t j = (i + n - k % n) % n; valid(items, j)) return j;
    return std::nullopt;
  }
  for (std::size_t j = i; j-- > 0;)
    if (valid(items, j)) return j;
  return std::nullopt;
}

std::optional<std::size_t> valid_at(const NavItems& items, std::size_t i) {
  return i < items.len() && valid(items, i) ? std::optional(i) : std::nullopt;
}

std::size_t saturating_product(std::size_t a, std::size_t b) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return std::numeric_limits<std::size_t>::max();
  return a * b;
}

// The rows of a rows layout: their starts and lengths, up to the last row.
struct RowSpans {
  std::vector<std::size_t> start, length;
};

RowSpans row_spans(const NavItems& items) {
  RowSpans rows;
  std::size_t at = 0;
  for (std::size_t r = 0;; ++r) {
    const std::optional<std::size_t> len = items.row_len(r);
    if (!len) break;
    rows.start.push_back(at);
    rows.length.push_back(*len);
    at += *len;
  }
  return rows;
}

std::optional<std::size_t> rows_step(const NavItems& items, const NavCursor& cursor, std::size_t i, StepKind intent,
                                     bool& no_place) {
  const RowSpans rows = row_spans(items);
  std::size_t r = 0;
  while (r < rows.start.size() && !(i >= rows.start[r] && i - rows.start[r] < rows.length[r])) ++r;
  if (r == rows.start.size()) {
    no_place = true;
    return std::nullopt;
  }
  const std::size_t column = i - rows.start[r];
  const std::size_t last = rows.start.size() - 1;
  const auto target_in = [&](std::size_t t) -> std::optional<std::size_t> {
    if (rows.length[t] == 0) return std::nullopt;
    const std::int64_t shifted = static_cast<std::int64_t>(column) + items.row_shift(r, t);
    const std::size_t c = std::min(static_cast<std::size_t>(std::max<std::int64_t>(shifted, 0)), rows.length[t] - 1);
    return valid_at(items, rows.start[t] + c);
  };
  const auto scan_up = [&](std::size_t from) -> std::optional<std::size_t> {
    for (std::size_t t = from + 1; t-- > 0;)
      if (auto j = target_in(t)) return j;
    return std::nullopt;
  };
  const auto scan_down = [&](std::size_t from) -> std::optional<std::size_t> {
    for (std::size_t t = from; t <= last; ++t)
      if (auto j = target_in(t)) return j;
    return std::nullopt;
  };
  switch (intent) {
    case StepKind::Left: return previous_valid(items, i, cursor.wrap);
    case StepKind::Right: return next_valid(items, i, cursor.wrap);
    case StepKind::Up: return r == 0 ? std::nullopt : scan_up(r - 1);
    case StepKind::Down: return r == last ? std::nullopt : scan_down(r + 1);
    case StepKind::PageUp: return scan_up(r - std::min(cursor.page, r));
    case StepKind::PageDown: return scan_down(r + std::min(cursor.page, last - r));
    case StepKind::Home: return first_valid(items);
    case StepKind::End: return last_valid(items);
  }
  return std::nullopt;
}

// The lowest score among the valid items strictly in the direction: distance along it plus
// twice the offset across it.
std::optional<std::size_t> free_step(const NavItems& items, std::size_t i, StepKind intent, bool& no_place) {
  if (intent == StepKind::Home) return first_valid(items);
  if (intent == StepKind::End) return last_valid(items);
  const std::optional<Rect> own = items.item_rect(i);
  if (!own) {
    no_place = true;
    return std::nullopt;
  }
  const float cx = (own->min.x + own->max.x) * 0.5F;
  const float cy = (own->min.y + own->max.y) * 0.5F;
  std::optional<std::size_t> best;
  float best_score = 0.0F;
  const std::size_t n = items.len();
  for (std::size_t j = 0; j < n; ++j) {
    if (j == i || !valid(items, j)) continue;
    const std::optional<Rect> rect = items.item_rect(j);
    if (!rect) continue;
    const float dx = (rect->min.x + rect->max.x) * 0.5F - cx;
    const float dy = (rect->min.y + rect->max.y) * 0.5F - cy;
    float along = 0.0F, across = 0.0F;
    switch (intent) {
      case StepKind::Left:
        if (!(dx < 0.0F)) continue;
        along = -dx, across = dy;
        break;
      case StepKind::Right:
        if (!(dx > 0.0F)) continue;
        along = dx, across = dy;
        break;
      case StepKind::Up:
      case StepKind::PageUp:
        if (!(dy < 0.0F)) continue;
        along = -dy, across = dx;
        break;
      default:
        if (!(dy > 0.0F)) continue;
        along = dy, across = dx;
        break;
    }
    const float score = along + 2.0F * std::fabs(across);
    if (!best || score < best_score) {
      best = j;
      best_score = score;
    }
  }
  return best;
}

void move_anchor(NavCursor& cursor, std::size_t previous, MoveFlags flags) {
  if (flags.extend) {
    if (!cursor.anchored) cursor.anchor = previous;
    cursor.anchored = true;
  } else {
    cursor.anchored = false;
    cursor.anchor = cursor.index;
  }
}

}  // namespace

std::optional<std::size_t> list_step(const NavItems& items, std::size_t page, bool wrap, std::size_t i,
                                     StepKind intent) {
  switch (intent) {
    case StepKind::Right:
    case StepKind::Down: return next_valid(items, i, wrap);
    case StepKind::Left:
    case StepKind::Up: return previous_valid(items, i, wrap);
    case StepKind::PageDown:
    case StepKind::PageUp: {
      const bool down = intent == StepKind::PageDown;
      std::size_t at = i;
      for (std::size_t k = 0; k < page; ++k) {
        const auto j = down ? next_valid(items, at, false) : previous_valid(items, at, false);
        if (!j) break;
        at = *j;
      }
      if (at == i && wrap) return down ? next_valid(items, i, true) : previous_valid(items, i, true);
      return at;
    }
    case StepKind::Home: return first_valid(items);
    case StepKind::End: return last_valid(items);
  }
  return std::nullopt;
}

std::optional<std::size_t> grid_step(const NavItems& items, std::size_t page_rows, bool wrap, std::size_t i,
                                     StepKind intent, MoveFlags flags, std::size_t columns, bool run_on_rows) {
  const std::size_t n = items.len();
  if (n == 0) return std::nullopt;
  const std::size_t c = std::max<std::size_t>(columns, 1);
  const std::optional<std::size_t> lead = items.grid_lead();
  const std::size_t l = lead ? *lead % c : 0;
  const std::size_t p = i + l;
  const std::size_t row_start = p - p % c;
  const std::size_t last_pos = n + l - 1;
  // A grid position back to an item index; positions in the lead map to the first item.
  const auto item_at = [&](std::size_t pos) { return pos < l ? std::size_t{0} : pos - l; };
  switch (intent) {
    case StepKind::Right:
      if (!run_on_rows && p % c == c - 1) return std::nullopt;
      return next_valid(items, i, wrap);
    case StepKind::Left:
      if (!run_on_rows && p % c == 0) return std::nullopt;
      return previous_valid(items, i, wrap);
    case StepKind::Up: return i >= c ? valid_at(items, i - c) : std::nullopt;
    case StepKind::Down: return i + c < n ? valid_at(items, i + c) : std::nullopt;
    case StepKind::PageUp: {
      const std::size_t jump = saturating_product(page_rows, c);
      if (i >= jump)
        if (auto j = valid_at(items, i - jump)) return j;
      std::size_t pos = p % c;
      if (pos < l) pos += c;
      return pos >= l ? valid_at(items, pos - l) : std::nullopt;
    }
    case StepKind::PageDown: {
      const std::size_t jump = saturating_product(page_rows, c);
      if (jump < n && i < n - jump)
        if (auto j = valid_at(items, i + jump)) return j;
      const std::size_t pos = std::min(last_pos - last_pos % c + p % c, last_pos);
      return valid_at(items, item_at(pos));
    }
    case StepKind::Home:
      if (!lead || flags.jump) return first_valid(items);
      return valid_at(items, item_at(row_start));
    case StepKind::End:
      if (!lead || flags.jump) return last_valid(items);
      return valid_at(items, item_at(std::min(row_start + c - 1, last_pos)));
  }
  return std::nullopt;
}

NavAnswer navigate_items(NavKind kind, std::size_t columns, const NavItems& items, NavCursor& cursor, StepKind intent,
                         MoveFlags flags) {
  const std::size_t n = items.len();
  if (n == 0) return {};
  if (!cursor.has_cursor) {
    const bool from_end = intent == StepKind::Left || intent == StepKind::Up || intent == StepKind::PageUp ||
                          intent == StepKind::End;
    const std::optional<std::size_t> j = from_end ? last_valid(items) : first_valid(items);
    if (!j) return {};
    cursor.has_cursor = true;
    cursor.index = *j;
    cursor.anchored = flags.extend;
    cursor.anchor = *j;
    return {NavOutcome::Moved, *j};
  }
  const std::size_t i = std::min(cursor.index, n - 1);
  if (kind <= NavKind::Rows && items.is_skipped(i) && items.has_children(i)) {
    if (intent == StepKind::Right && !items.is_expanded(i)) return {NavOutcome::Expand, i};
    if (intent == StepKind::Left && items.is_expanded(i)) return {NavOutcome::Collapse, i};
  }

  std::optional<std::size_t> target;
  bool no_place = false;
  switch (kind) {
    case NavKind::List: target = list_step(items, cursor.page, cursor.wrap, i, intent); break;
    case NavKind::Tree:
      if (intent == StepKind::Right && items.has_children(i)) {
        if (!items.is_expanded(i)) return {NavOutcome::Expand, i};
        target = next_valid(items, i, cursor.wrap);
      } else if (intent == StepKind::Left) {
        if (items.has_children(i) && items.is_expanded(i)) return {NavOutcome::Collapse, i};
        const std::size_t depth = items.depth(i);
        if (depth > 0)
          for (std::size_t j = i; j-- > 0;)
            if (items.depth(j) == depth - 1) {
              target = valid_at(items, j);
              break;
            }
      } else {
        target = list_step(items, cursor.page, cursor.wrap, i, intent);
      }
      break;
    case NavKind::GridRunOn:
    case NavKind::GridStrict:
      target = grid_step(items, cursor.page, cursor.wrap, i, intent, flags, columns, kind == NavKind::GridRunOn);
      break;
    case NavKind::Rows: target = rows_step(items, cursor, i, intent, no_place); break;
    case NavKind::Table: {
      const std::size_t last_column = std::max<std::size_t>(items.column_count(), 1) - 1;
      std::optional<std::size_t> column;
      switch (intent) {
        case StepKind::Left:
          if (cursor.column > 0) column = std::min(cursor.column, last_column + 1) - 1;
          break;
        case StepKind::Right:
          if (cursor.column < last_column) column = cursor.column + 1;
          break;
        case StepKind::Home:
          if (flags.jump)
            target = first_valid(items);
          else
            column = 0;
          break;
        case StepKind::End:
          if (flags.jump)
            target = last_valid(items);
          else
            column = last_column;
          break;
        default: target = list_step(items, cursor.page, cursor.wrap, i, intent); break;
      }
      if (column) {
        if (*column == cursor.column) return {NavOutcome::None, cursor.index};
        cursor.column = *column;
        move_anchor(cursor, cursor.index, flags);
        return {NavOutcome::ColumnChanged, cursor.index};
      }
      break;
    }
    case NavKind::Free: target = free_step(items, i, intent, no_place); break;
  }
  if (no_place) return {NavOutcome::NoPlace, i};
  if (!target) return {NavOutcome::None, cursor.index};
  const std::size_t previous = cursor.index;
  cursor.index = *target;
  move_anchor(cursor, previous, flags);
  return {*target != previous ? NavOutcome::Moved : NavOutcome::None, *target};
}

}  // namespace tessaphon::behavior
