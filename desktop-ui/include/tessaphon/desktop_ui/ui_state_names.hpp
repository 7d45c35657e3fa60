#pragma once
// The names under which the UI state's choices are stored and reported, indexed by their values.
#include <span>

#include "tessaphon/desktop_ui/ui_state.hpp"

namespace tessaphon::desktop_ui {

std::span<const char* const> stored_names(MainWindow);
std::span<const char* const> stored_names(PreferencesPage);
std::span<const char* const> stored_names(ReduceVisualEffects);
std::span<const char* const> stored_names(SendsDefault);
std::span<const char* const> stored_names(ThemeMode);
std::span<const char* const> stored_names(Language);

// The stored name of one value.
template <class E>
const char* stored_name(E value) {
  return stored_names(value)[static_cast<std::size_t>(value)];
}

}  // namespace tessaphon::desktop_ui
