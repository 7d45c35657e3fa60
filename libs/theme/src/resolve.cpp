#include "tessaphon/theme/resolve.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tessaphon/theme/derive.hpp"

namespace tessaphon::theme {
namespace {

constexpr int kLargestTextScaleStep = 3;
constexpr float kTypographyStep = 0.5f;

// Grip marks that neither the theme nor its application row sets.
constexpr GripTokens kDefaultGrip{GripMark::Ticks, 11, 5.0f, 1.0f, 1.0f};

std::uint8_t key_byte(ResolveKey key, int index) {
  return static_cast<std::uint8_t>(key.word >> (8 * index));
}

const AppOverrides* find_row(const DesignTheme& theme, std::optional<std::string_view> app) {
  if (!app) return nullptr;
  for (const auto& [id, row] : theme.apps) {
    if (id.text() == *app) return &row;
  }
  return nullptr;
}

AppOverrides* find_row(DesignTheme& theme, std::optional<std::string_view> app) {
  return const_cast<AppOverrides*>(find_row(std::as_const(theme), app));
}

Variant resolved_variant(const DesignTheme& theme, ResolveKey key) {
  switch (theme.variants) {
    case ThemeVariants::Light:
      return Variant::Light;
    case ThemeVariants::Dark:
      return Variant::Dark;
    case ThemeVariants::Both:
      break;
  }
  return key_variant(key);
}

float round_whole(float value) {
  return std::round(value);
}

float with_offset(float radius, float offset) {
  if (radius >= kFullLength) return radius;
  return std::max(0.0f, radius + offset);
}

ShapeTokens resolve_shape(const ShapeOverrides* source, const SizeBase& preset,
                          const ColorTokens& palette) {
  ShapeTokens shape;
  const RadiusLengths radius = source && source->radius ? *source->radius : preset.radius;
  shape.radius = {
      0, radius.control, radius.surface, radius.window, radius.panel, radius.button, radius.pill};
  if (source && source->radius_offset) {
    shape.radius.control = with_offset(shape.radius.control, source->radius_offset->control);
    shape.radius.surface = with_offset(shape.radius.surface, source->radius_offset->surface);
    shape.radius.window = with_offset(shape.radius.window, source->radius_offset->window);
  }
  if (source && source->button_radius) shape.radius.button = *source->button_radius;
  shape.radius.sm = round_whole(0.5f * shape.radius.control);

  const EdgeStyle edge = source && source->edge ? *source->edge : preset.edge;
  if (edge.bevel) {
    shape.edge = {true, theme_color(palette, ColorRole::EdgeLight),
                  theme_color(palette, ColorRole::EdgeDark), edge.width};
  }
  if (source && source->knob) shape.knob = *source->knob;
  if (source && source->wells) shape.wells = *source->wells;
  shape.grip = kDefaultGrip;
  if (source && source->grip) {
    const GripStyle& grip = *source->grip;
    shape.grip.mark = grip.mark.value_or(kDefaultGrip.mark);
    shape.grip.count = grip.count.value_or(kDefaultGrip.count);
    shape.grip.length = grip.length.value_or(kDefaultGrip.length);
    shape.grip.width = grip.width.value_or(kDefaultGrip.width);
    shape.grip.gap = grip.gap.value_or(kDefaultGrip.gap);
  }
  shape.locator.cell = preset.size.handle_md;
  shape.locator.square = preset.size.handle_sm;
  if (source && source->locator) {
    shape.locator.cell = source->locator->cell.value_or(shape.locator.cell);
    shape.locator.square = source->locator->square.value_or(shape.locator.square);
  }
  return shape;
}

MotionTokens resolve_motion(bool reduced) {
  MotionTokens motion{{80, Easing::Standard},
                      {150, Easing::Standard},
                      {150, Easing::Standard},
                      {100, Easing::Enter},
                      {120, Easing::Standard},
                      14,
                      reduced};
  if (reduced) {
    for (Motion* m : {&motion.hover, &motion.open, &motion.move, &motion.caret, &motion.outline}) {
      m->millis = 0;
    }
  }
  return motion;
}

TypeTokens type_tokens(const std::array<TypeStyle, 9>& roles) {
  return {roles[0], roles[1], roles[2], roles[3], roles[4], roles[5], roles[6], roles[7], roles[8]};
}

struct PendingReference {
  std::uint8_t layer = 0;
  ColorRole role = ColorRole::None;
  ColorRole target = ColorRole::None;
};

// The layer's colour map for the variant in `theme`; null when the layer is not present.
VariantOverrides* layer_map(DesignTheme& theme, std::uint8_t layer,
                            std::optional<std::string_view> app, bool high_contrast,
                            Variant variant) {
  AppOverrides* row = find_row(theme, app);
  switch (layer) {
    case 0:
      return &of_variant(theme.overrides, variant);
    case 1:
      return row ? &of_variant(row->overrides, variant) : nullptr;
    case 2:
      return high_contrast ? &of_variant(theme.high_contrast, variant) : nullptr;
    default:
      return row && high_contrast ? &of_variant(row->high_contrast, variant) : nullptr;
  }
}

}  // namespace

ResolveKey make_resolve_key(Variant variant, bool high_contrast, bool comfortable,
                            bool reduced_motion, int text_scale_step) {
  const auto byte = [](std::uint64_t value, int index) { return value << (8 * index); };
  return {
      byte(variant == Variant::Dark ? 1 : 0, 0) | byte(high_contrast ? 1 : 0, 1) |
      byte(comfortable ? 1 : 0, 2) | byte(reduced_motion ? 1 : 0, 3) |
      byte(static_cast<std::uint64_t>(std::clamp(text_scale_step, 0, kLargestTextScaleStep)), 4)};
}

Variant key_variant(ResolveKey key) {
  return key_byte(key, 0) != 0 ? Variant::Dark : Variant::Light;
}
bool key_high_contrast(ResolveKey key) {
  return key_byte(key, 1) != 0;
}
bool key_comfortable(ResolveKey key) {
  return key_byte(key, 2) != 0;
}
bool key_reduced_motion(ResolveKey key) {
  return key_byte(key, 3) != 0;
}
int key_text_scale_step(ResolveKey key) {
  return std::min<int>(key_byte(key, 4), kLargestTextScaleStep);
}

const TokenConfig& validation_token_config() {
  static const TokenConfig config;
  return config;
}

Tokens build_resolved_theme(const DesignTheme& theme, ResolveKey key,
                            std::optional<std::string_view> app, const TokenConfig& config) {
  Tokens tokens;
  const Variant variant = resolved_variant(theme, key);
  tokens.color = derive_palette(theme, app, variant, key_high_contrast(key));

  const bool comfortable = key_comfortable(key);
  SizeBase preset = (comfortable ? comfortable_size_set() : compact_size_set()).base;
  apply_size_overrides(config, comfortable, preset);
  const float scale = config.text_scales[static_cast<std::size_t>(key_text_scale_step(key))];

  const AppOverrides* row = find_row(theme, app);
  const ShapeOverrides* source = nullptr;
  if (row && row->shape) {
    source = &*row->shape;
  } else if (theme.shape) {
    source = &*theme.shape;
  }
  tokens.shape = resolve_shape(source, preset, tokens.color);
  tokens.motion = resolve_motion(key_reduced_motion(key));
  tokens.typography = type_tokens(scale_typography(preset.typography, scale, kTypographyStep));
  tokens.space = preset.space;
  tokens.stroke = preset.stroke;
  tokens.size = preset.size;
  for (float* length :
       {&tokens.size.length_field_sm, &tokens.size.length_field_md, &tokens.size.length_number_sm,
        &tokens.size.length_number_md, &tokens.size.length_short}) {
    *length = round_whole(*length * scale);
  }
  const float shadow = alpha_of(theme_color(tokens.color, ColorRole::SurfaceShadow)) / 255.0f;
  tokens.elevation.popup = {0, 6, 20, 0, shadow};
  tokens.elevation.floating = {0, 10, 32, 0, shadow};
  if (!tokens.shape.edge.bevel) tokens.elevation.knob = {0, 1, 0, 0.5f, 90.0f / 255.0f};
  return tokens;
}

std::optional<SettledTheme> settle_references(const DesignTheme& theme, ResolveKey key,
                                              std::optional<std::string_view> app,
                                              const TokenConfig& config) {
  const Variant variant = resolved_variant(theme, key);
  const bool high_contrast = key_high_contrast(key);
  DesignTheme copy = theme;

  std::vector<PendingReference> pending;
  for (std::uint8_t layer = 0; layer < 4; ++layer) {
    const VariantOverrides* map = layer_map(copy, layer, app, high_contrast, variant);
    if (!map) continue;
    std::erase_if(pending, [map](const PendingReference& p) {
      return map->colours.contains(p.role) || map->references.contains(p.role);
    });
    for (const auto& [role, target] : map->references) pending.push_back({layer, role, target});
  }
  if (pending.empty()) return std::nullopt;

  std::vector<ReferenceChange> changes;
  const std::size_t passes = pending.size() + 2;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    Tokens tokens = build_resolved_theme(copy, key, app, config);
    changes.clear();
    for (const PendingReference& p : pending) {
      const Rgba8 colour = theme_color(tokens.color, p.target);
      VariantOverrides* map = layer_map(copy, p.layer, app, high_contrast, variant);
      const auto found = map->colours.find(p.role);
      if (found != map->colours.end() && found->second == colour) continue;
      map->colours.insert_or_assign(p.role, colour);
      changes.push_back({p.layer, p.role});
    }
    if (changes.empty()) return SettledTheme{std::move(copy), {}, std::move(tokens)};
  }
  return SettledTheme{std::move(copy), std::move(changes), std::nullopt};
}

std::vector<ReferenceChange> unsettled_references(const DesignTheme& theme, ResolveKey key,
                                                  std::optional<std::string_view> app) {
  auto settled = settle_references(theme, key, app, validation_token_config());
  if (!settled) return {};
  return std::move(settled->changes);
}

Tokens resolve_theme(const DesignTheme& theme, ResolveKey key, std::optional<std::string_view> app,
                     const TokenConfig& config) {
  auto settled = settle_references(theme, key, app, config);
  if (!settled) return build_resolved_theme(theme, key, app, config);
  if (settled->tokens) return std::move(*settled->tokens);
  return build_resolved_theme(settled->theme, key, app, config);
}

}  // namespace tessaphon::theme
