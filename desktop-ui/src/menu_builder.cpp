#include "tessaphon/desktop_ui/menu_builder.hpp"

namespace tessaphon::desktop_ui {

void menu_builder(std::shared_ptr<const MenuState> state, Menu& menu) {
  if (!state) return;
  menu.items.insert(menu.items.end(), state->app_entries.begin(), state->app_entries.end());
}

}  // namespace tessaphon::desktop_ui
