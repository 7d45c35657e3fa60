// Texts that can be selected and copied but not edited, shown through the toolkit's text editing
// in its selection-only form and tied to their owning component.
#include <algorithm>

#include "tessaphon/gui/text_edit.hpp"
#include "tessaphon/ui_contract/primitives/text_adapter.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

void show_selectable_text(gui::Context& ctx, const SelectableText& text) {
  if (!text.galley) return;
  std::string working = text.galley->text;
  const gui::Rect& g = text.galley->rect;
  gui::Rect shown{{text.position.x + g.min.x, text.position.y + g.min.y},
                  {text.position.x + g.max.x, text.position.y + g.max.y}};
  // A text wider than its room is clipped to the room and stays selectable there.
  if (g.width() > text.rect.width()) {
    shown.min.x = std::max(shown.min.x, text.rect.min.x);
    shown.max.x = std::min(shown.max.x, text.rect.max.x);
  }
  const auto galley = text.galley;
  gui::TextEditShow show{text.id, shown, false, galley->rows.size() > 1,
                         [galley](gui::Context&, std::string_view, float) { return galley; }};
  if (text.selectable) gui::show_text_edit(ctx, show, working);

  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  records.text_widgets.emplace_back(text.id.value, text.owner.value);
  records.layers.insert(text.id.value);
  const auto state = gui::text_edit_state_get(ctx, text.id);
  if (!state || !state->selection || state->selection->empty()) return;
  records.folds.emplace_back(text.id.value, text.owner.value);
  ctx.data_insert(gui::id_with_str(text.owner, "fold_owner"), text.id.value);
  ctx.data_insert(gui::id_with_str(text.id, "fold_text"), text.owner.value);
}

}  // namespace tessaphon::ui_contract
