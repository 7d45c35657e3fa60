#pragma once
// The properties an accessibility node's role needs before assistive technology can make sense of
// it: a button its name, a table cell its row and column, a slider a finite range.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaphon::behavior {

// The roles the rules name, and a few that need nothing.
enum class AccessRole : std::uint8_t {
  Unknown,
  Generic,
  Paragraph,
  Label,
  Link,
  TreeItem,
  ListBoxOption,
  MenuItem,
  CheckBox,
  RadioButton,
  TextInput,
  Button,
  Switch,
  MultilineTextInput,
  ComboBox,
  MenuItemCheckBox,
  MenuItemRadio,
  Slider,
  SpinButton,
  Tab,
  Cell,
  GridCell,
  Row,
  Table,
  Grid,
  TreeGrid,
  Heading,
};

inline constexpr std::uint8_t kExpandedCollapsed = 0;
inline constexpr std::uint8_t kExpandedOpen = 1;
inline constexpr std::uint8_t kExpandedNotGiven = 2;

struct RoleFacts {
  std::optional<std::pair<double, double>> range;  // numeric (min, max)
  AccessRole role = AccessRole::Unknown;
  std::uint8_t expanded = kExpandedNotGiven;
  bool has_row_index = false;
  bool has_row_count = false;
  bool has_column_index = false;
  bool has_column_count = false;
  bool has_name = false;
  bool has_position_in_set = false;
  bool has_level = false;
  bool has_controls = false;  // names the element it controls
};

// What the node's role requires and the node lacks, as phrases ("a name", "a row index" ...),
// the name first; at most two.
std::vector<std::string_view> missing_role_properties(const RoleFacts& facts);

}  // namespace tessaphon::behavior
