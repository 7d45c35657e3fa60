// The per-id edit state with its undo history, and the show that edits a text in a pass.
#include "tessaphon/gui/text_edit.hpp"

#include <algorithm>

namespace tessaphon::gui {

std::size_t utf8_char_count(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::size_t utf8_byte_offset(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

void TextUndoer::feed(double time, const UndoPoint& current) {
  if (undos_.empty()) {
    undos_.push_back(current);
    return;
  }
  if (undos_.back() == current) {
    flux_.reset();
    return;
  }
  if (!flux_) {
    // A new change: what could be redone no longer follows from here.
    redos_.clear();
    flux_ = Flux{time, time, current};
    return;
  }
  if (flux_->latest != current) {
    flux_->latest = current;
    flux_->changed = time;
  }
  if (time - flux_->changed >= kStableSeconds || time - flux_->started >= kAutoSaveSeconds) {
    undos_.push_back(flux_->latest);
    if (undos_.size() > kMaxPoints) undos_.erase(undos_.begin());
    flux_.reset();
  }
}

bool TextUndoer::has_undo(const UndoPoint& current) const {
  return undos_.size() > 1 || (undos_.size() == 1 && undos_.front() != current);
}

bool TextUndoer::has_redo(const UndoPoint& current) const {
  return !redos_.empty() && !undos_.empty() && undos_.back() == current;
}

std::optional<UndoPoint> TextUndoer::undo(const UndoPoint& current) {
  if (!has_undo(current)) return std::nullopt;
  flux_.reset();
  if (undos_.back() == current) {
    redos_.push_back(undos_.back());
    undos_.pop_back();
  } else {
    redos_.push_back(current);
  }
  return undos_.back();
}

std::optional<UndoPoint> TextUndoer::redo(const UndoPoint& current) {
  if (!has_redo(current)) return std::nullopt;
  undos_.push_back(redos_.back());
  redos_.pop_back();
  return undos_.back();
}

std::optional<TextEditState> text_edit_state_get(Context& ctx, Id id) {
  return ctx.data_get<TextEditState>(id);
}

void text_edit_state_put(Context& ctx, Id id, TextEditState state) {
  ctx.data_insert(id, std::move(state));
}

void text_edit_state_load(Context& ctx, Id id, std::size_t anchor, std::size_t caret) {
  TextEditState state = ctx.data_take<TextEditState>(id).value_or(TextEditState{});
  const TextSelection next{anchor, caret};
  if (!state.selection || state.selection->lower() != next.lower() ||
      state.selection->upper() != next.upper())
    state.ime_range.reset();
  state.selection = next;
  ctx.data_insert(id, std::move(state));
}

namespace {

void replace_selection(std::string& text, TextSelection& sel, std::string_view with) {
  const std::size_t from = utf8_byte_offset(text, sel.lower());
  const std::size_t to = utf8_byte_offset(text, sel.upper());
  text.replace(from, to - from, with);
  sel.anchor = sel.caret = sel.lower() + utf8_char_count(with);
}

// Applies the pass's keys and text; true when the text changed.
bool apply_edit_events(std::span<const Event> events, const TextEditShow& show, std::string& text,
                       TextSelection& sel, bool& enter) {
  bool changed = false;
  for (const Event& event : events) {
    if (const auto* typed = std::get_if<TextEvent>(&event)) {
      if (!show.editable || typed->text.empty()) continue;
      std::string insert = typed->text;
      if (!show.multiline) std::ranges::replace(insert, '\n', ' ');
      replace_selection(text, sel, insert);
      changed = true;
      continue;
    }
    const auto* key = std::get_if<KeyEvent>(&event);
    if (key == nullptr || !key->pressed) continue;
    const std::size_t n = utf8_char_count(text);
    const bool extend = key->modifiers.shift;
    switch (key->key) {
      case Key::ArrowLeft:
      case Key::ArrowRight: {
        std::size_t to = sel.caret;
        if (!extend && !sel.empty()) to = key->key == Key::ArrowLeft ? sel.lower() : sel.upper();
        else if (key->key == Key::ArrowLeft) to = to > 0 ? to - 1 : 0;
        else to = std::min(to + 1, n);
        sel.caret = to;
        if (!extend) sel.anchor = to;
        break;
      }
      case Key::Home:
      case Key::End:
        sel.caret = key->key == Key::Home ? 0 : n;
        if (!extend) sel.anchor = sel.caret;
        break;
      case Key::Backspace:
      case Key::Delete:
        if (!show.editable) break;
        if (sel.empty()) {
          if (key->key == Key::Backspace && sel.caret > 0) --sel.anchor;
          else if (key->key == Key::Delete && sel.caret < n) ++sel.caret;
          else break;
        }
        replace_selection(text, sel, "");
        changed = true;
        break;
      case Key::Enter:
        enter = true;
        if (show.multiline && show.editable && show.newline_on_enter) {
          replace_selection(text, sel, "\n");
          changed = true;
        }
        break;
      default: break;
    }
  }
  return changed;
}

std::optional<Rect> caret_rect_in(const Galley& galley, std::string_view text, std::size_t caret,
                                  Vec2 origin) {
  if (galley.rows.empty()) return Rect{origin, {origin.x + 1.0f, origin.y}};
  const std::size_t byte = utf8_byte_offset(text, caret);
  const GalleyRow* row = &galley.rows.back();
  for (const GalleyRow& r : galley.rows)
    if (byte < r.text_end || (byte == r.text_end && !r.ends_with_newline)) {
      row = &r;
      break;
    }
  float x = row->rect.max.x;
  for (std::uint32_t g = row->first_glyph; g < row->end_glyph && g < galley.glyphs.size(); ++g)
    if (galley.glyphs[g].cluster >= byte) {
      x = galley.glyphs[g].pen_x;
      break;
    }
  return Rect{{origin.x + x, origin.y + row->rect.min.y},
              {origin.x + x + 1.0f, origin.y + row->rect.max.y}};
}

// The character nearest to a point given relative to the galley's corner.
std::size_t char_at(const Galley& galley, std::string_view text, Vec2 at) {
  if (galley.rows.empty()) return utf8_char_count(text);
  const GalleyRow* row = &galley.rows.back();
  for (const GalleyRow& r : galley.rows)
    if (at.y < r.rect.max.y) {
      row = &r;
      break;
    }
  std::size_t byte = row->text_end;
  for (std::uint32_t g = row->first_glyph; g < row->end_glyph && g < galley.glyphs.size(); ++g)
    if (galley.glyphs[g].pen_x + galley.glyphs[g].advance * 0.5f > at.x) {
      byte = galley.glyphs[g].cluster;
      break;
    }
  return utf8_char_count(text.substr(0, std::min<std::size_t>(byte, text.size())));
}

}  // namespace

TextEditOutput show_text_edit(Context& ctx, const TextEditShow& show, std::string& text) {
  TextEditOutput out;
  ctx.register_widget(WidgetRect{show.id, show.rect, show.rect, Sense{true, false, true}, true});
  const bool was_focused = ctx.focus().focused == show.id;
  const auto pointer = ctx.pointer_pos();
  const bool inside = pointer && pointer->x >= show.rect.min.x && pointer->x <= show.rect.max.x &&
                      pointer->y >= show.rect.min.y && pointer->y <= show.rect.max.y;
  out.clicked = inside && ctx.clicked(PointerButton::Primary);
  if (out.clicked && !was_focused) ctx.focus_give(show.id, EventFilter{});
  // A click elsewhere or Escape lets go of the focus.
  if (was_focused && ((!inside && ctx.clicked(PointerButton::Primary)) || ctx.key_pressed(Key::Escape)))
    ctx.focus_surrender(show.id);
  out.focused = ctx.focus().focused == show.id;
  out.lost_focus = was_focused && !out.focused;

  TextEditState state = ctx.data_take<TextEditState>(show.id).value_or(TextEditState{});
  const std::size_t n = utf8_char_count(text);
  TextSelection sel = state.selection.value_or(TextSelection{n, n});
  sel.anchor = std::min(sel.anchor, n);
  sel.caret = std::min(sel.caret, n);
  if (was_focused && out.focused) {
    // The events widgets consume from: what earlier widgets of the pass took is gone.
    const std::vector<Event> events = ctx.input_state(ctx.viewport_id()).events;
    if (inside) {
      const std::shared_ptr<const Galley> before =
          show.layouter ? show.layouter(ctx, text, show.rect.width())
                        : ctx.layout(simple_request(text, TextFormat{}, show.rect.width()));
      for (const Event& event : events)
        if (const auto* press = std::get_if<PointerButtonEvent>(&event); press && press->pressed) {
          const std::size_t at = before ? char_at(*before, text, {press->pos.x - show.rect.min.x,
                                                                  press->pos.y - show.rect.min.y})
                                        : n;
          sel = TextSelection{at, at};
        }
    }
    out.changed = apply_edit_events(events, show, text, sel, out.enter_pressed);
    state.selection = sel;
  }
  if (show.editable) state.undoer.feed(ctx.time(), UndoPoint{sel, text});
  ctx.data_insert(show.id, std::move(state));

  const float wrap = show.multiline ? show.rect.width() : std::numeric_limits<float>::infinity();
  out.galley = show.layouter ? show.layouter(ctx, text, wrap)
                             : ctx.layout(simple_request(text, TextFormat{}, wrap));
  if (out.galley) {
    out.content_height = out.galley->rect.height();
    if (out.focused) out.caret_rect = caret_rect_in(*out.galley, text, sel.caret, show.rect.min);
  }
  return out;
}

}  // namespace tessaphon::gui
