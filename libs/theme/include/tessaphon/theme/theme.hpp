#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tessaphon/theme/color_tokens.hpp"
#include "tessaphon/theme/identifier.hpp"
#include "tessaphon/theme/ramp.hpp"
#include "tessaphon/theme/tokens.hpp"

namespace tessaphon::theme {

// The length "full" of a document.
inline constexpr float kFullLength = 999.0f;

enum class ThemeVariants : std::uint8_t { Both = 0, Light = 1, Dark = 2 };
enum class ContrastIntent : std::uint8_t { Standard = 0, Low = 1 };

struct StatusSeeds {
  Rgba8 good = 0, warn = 0, bad = 0, info = 0;
  friend bool operator==(const StatusSeeds&, const StatusSeeds&) = default;
};

struct ThemeSeeds {
  Rgba8 neutral = 0;
  Rgba8 accent = 0;
  StatusSeeds status;
  friend bool operator==(const ThemeSeeds&, const ThemeSeeds&) = default;
};

// One variant's seeds as a colour map may replace them.
struct SeedOverrides {
  std::optional<Rgba8> neutral, accent, good, warn, bad, info;
  friend bool operator==(const SeedOverrides&, const SeedOverrides&) = default;
};

// One variant's colour map: a role is either set to a colour or refers to another role.
struct VariantOverrides {
  std::map<ColorRole, Rgba8> colours;
  std::map<ColorRole, ColorRole> references;
  friend bool operator==(const VariantOverrides&, const VariantOverrides&) = default;
};

struct VariantPair {
  VariantOverrides light;
  VariantOverrides dark;
  friend bool operator==(const VariantPair&, const VariantPair&) = default;
};

struct RadiusLengths {
  float control = 0, surface = 0, window = 0, panel = 0, button = 0, pill = 0;
  friend bool operator==(const RadiusLengths&, const RadiusLengths&) = default;
};

struct RadiusOffsets {
  float control = 0, surface = 0, window = 0;
  friend bool operator==(const RadiusOffsets&, const RadiusOffsets&) = default;
};

// Flat, or a bevel of `width`; the bevel's colours come from the palette's edge roles.
struct EdgeStyle {
  bool bevel = false;
  float width = 0;
  friend bool operator==(const EdgeStyle&, const EdgeStyle&) = default;
};

struct GripStyle {
  std::optional<GripMark> mark;
  std::optional<std::uint16_t> count;
  std::optional<float> length, width, gap;
  friend bool operator==(const GripStyle&, const GripStyle&) = default;
};

struct LocatorStyle {
  std::optional<float> cell, square;
  friend bool operator==(const LocatorStyle&, const LocatorStyle&) = default;
};

struct ShapeOverrides {
  std::optional<RadiusLengths> radius;
  std::optional<RadiusOffsets> radius_offset;
  std::optional<float> button_radius;
  std::optional<EdgeStyle> edge;
  std::optional<KnobStyle> knob;
  std::optional<WellStyle> wells;
  std::optional<GripStyle> grip;
  std::optional<LocatorStyle> locator;
  friend bool operator==(const ShapeOverrides&, const ShapeOverrides&) = default;
};

struct AppOverrides {
  VariantPair overrides;
  VariantPair high_contrast;
  std::optional<ShapeOverrides> shape;
  friend bool operator==(const AppOverrides&, const AppOverrides&) = default;
};

// One theme as read from its document; immutable once read. Copies are deep except for the
// identifier texts, which copies share.
struct DesignTheme {
  std::string name;
  Identifier id;
  std::uint32_t version = 1;
  ThemeVariants variants = ThemeVariants::Both;
  ContrastIntent contrast_intent = ContrastIntent::Standard;
  std::optional<Identifier> icon_pack;
  ThemeSeeds seeds;
  VariantPair overrides;
  std::array<SeedOverrides, 2> seed_overrides{};  // light, dark
  VariantPair high_contrast;
  std::optional<ShapeOverrides> shape;
  std::map<Identifier, AppOverrides> apps;
  friend bool operator==(const DesignTheme&, const DesignTheme&) = default;
};

const VariantOverrides& of_variant(const VariantPair& pair, Variant variant);
VariantOverrides& of_variant(VariantPair& pair, Variant variant);

}  // namespace tessaphon::theme
