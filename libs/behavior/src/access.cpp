#include "tessaphon/behavior/access.hpp"

#include <cmath>

namespace tessaphon::behavior {

namespace {

bool needs_name(AccessRole role) {
  switch (role) {
    case AccessRole::Link:
    case AccessRole::TreeItem:
    case AccessRole::ListBoxOption:
    case AccessRole::MenuItem:
    case AccessRole::CheckBox:
    case AccessRole::RadioButton:
    case AccessRole::TextInput:
    case AccessRole::Button:
    case AccessRole::Switch:
    case AccessRole::MultilineTextInput:
    case AccessRole::ComboBox:
    case AccessRole::MenuItemCheckBox:
    case AccessRole::MenuItemRadio:
    case AccessRole::Slider:
    case AccessRole::SpinButton:
    case AccessRole::Tab: return true;
    default: return false;
  }
}

}  // namespace

std::vector<std::string_view> missing_role_properties(const RoleFacts& f) {
  std::vector<std::string_view> out;
  if (needs_name(f.role) && !f.has_name) out.emplace_back("a name");
  const auto need = [&out](bool present, std::string_view phrase) {
    if (!present) out.push_back(phrase);
  };
  switch (f.role) {
    case AccessRole::Cell:
    case AccessRole::GridCell:
      need(f.has_row_index, "a row index");
      need(f.has_column_index, "a column index");
      break;
    case AccessRole::Row:
      need(f.has_row_index, "a row index");
      need(f.has_row_count, "a row count");
      break;
    case AccessRole::Table:
    case AccessRole::Grid:
    case AccessRole::TreeGrid:
      need(f.has_row_count, "a row count");
      need(f.has_column_count, "a column count");
      break;
    case AccessRole::TreeItem:
    case AccessRole::ListBoxOption:
    case AccessRole::Tab: need(f.has_position_in_set, "a position in its set"); break;
    case AccessRole::ComboBox:
      need(f.expanded != kExpandedNotGiven, "an expanded state");
      need(!(f.expanded == kExpandedOpen && !f.has_controls), "`controls` while open");
      break;
    case AccessRole::Heading: need(f.has_level, "a level"); break;
    case AccessRole::Slider:
      need(f.range && std::isfinite(f.range->first) && std::isfinite(f.range->second), "a finite range");
      break;
    default: break;
  }
  return out;
}

}  // namespace tessaphon::behavior
