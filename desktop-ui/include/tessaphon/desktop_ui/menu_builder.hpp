#pragma once
// The application's share of a menu being built: the entries the application keeps in its menu
// state, which every menu it builds (the dock area's among them) carries.
#include <memory>
#include <string>
#include <vector>

namespace tessaphon::desktop_ui {

struct MenuItem {
  std::string title;
  std::string command;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct MenuState {
  std::vector<MenuItem> app_entries;
};

// Adds the application's entries to `menu`, after what it holds. The caller releases `state`
// afterwards.
void menu_builder(std::shared_ptr<const MenuState> state, Menu& menu);

}  // namespace tessaphon::desktop_ui
