#pragma once
// One row of the generated icon table.
#include <array>
#include <string_view>

namespace tessaphon::ui_contract {

struct IconRow {
  std::string_view name;
  std::array<std::string_view, 4> art;  // by style; empty when the style has none
  bool phosphor_stroked = false;        // the phosphor art carries stroke widths
  bool directional = false;
};

inline constexpr std::size_t kIconCount = 281;
extern const std::array<IconRow, kIconCount> kIconRows;

}  // namespace tessaphon::ui_contract
