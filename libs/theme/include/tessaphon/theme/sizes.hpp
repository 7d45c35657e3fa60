#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/theme/problem.hpp"
#include "tessaphon/theme/theme.hpp"
#include "tessaphon/theme/tokens.hpp"

namespace tessaphon::theme {

enum class SizeValueKind : std::uint8_t { Number, Length, Font, Edge };

// Every measurement of a size preset. The typography roles run caption, label, body,
// body_strong, title, heading, body_large, mono, display.
struct SizeBase {
  SizeTokens size;
  SpaceTokens space;
  RadiusLengths radius;
  EdgeStyle edge;
  StrokeTokens stroke;
  std::array<TypeStyle, 9> typography{};
  friend bool operator==(const SizeBase&, const SizeBase&) = default;
};

struct SizeSet {
  std::string id;
  std::string name;
  SizeBase base;
  friend bool operator==(const SizeSet&, const SizeSet&) = default;
};

// One dotted key bound to its field of a `SizeBase`; exactly one of the three pointers is set,
// by the kind. Number and length keys have an inclusive range.
struct SizeKey {
  std::string_view key;
  SizeValueKind kind = SizeValueKind::Number;
  float* number = nullptr;
  FontRole* font = nullptr;
  EdgeStyle* edge = nullptr;
  float min = 0;
  float max = 0;
};

inline constexpr std::size_t kSizeKeyCount = 130;

// The 130 keys in their fixed order, bound to the fields of `base`.
std::array<SizeKey, kSizeKeyCount> size_key_list(SizeBase& base);

// Reads a size preset document ("schema": "vantor-design-sizes") and checks it.
std::expected<SizeSet, std::vector<ThemeProblem>> read_size_preset(std::string_view text);

// Ranges, then (only when every value is in range) the ordering rules.
std::vector<ThemeProblem> check_size_set(const SizeSet& set);

// The built-in presets, each read from its embedded text on first use and shared after.
const SizeSet& comfortable_size_set();
const SizeSet& compact_size_set();

// Size overrides of a request: dotted keys without "base." ("size.button").
using SizeOverrideMap = std::map<std::string, float, std::less<>>;

}  // namespace tessaphon::theme
