#pragma once
// What a widget reports of one pass: its id and whether it was clicked, by the pointer or by
// code acting for the user.
#include "tessaphon/gui/id.hpp"

namespace tessaphon::ui_contract {

struct WidgetResponse {
  gui::Id id;
  bool clicked = false;             // the pointer clicked it in this pass
  bool programmatic_click = false;  // code clicked it for the user
};

}  // namespace tessaphon::ui_contract
