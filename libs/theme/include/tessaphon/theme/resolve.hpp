#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaphon/theme/sizes.hpp"
#include "tessaphon/theme/theme.hpp"
#include "tessaphon/theme/tokens.hpp"

namespace tessaphon::theme {

// A request for resolved tokens packed in one word: byte 0 the variant (consulted only for
// themes with both), byte 1 high contrast, byte 2 density (1 comfortable, 0 compact), byte 3
// reduced motion, byte 4 the text scale step 0 to 3; the other bytes are ignored. Reading is
// forgiving so no word reads out of range: a nonzero variant or flag byte counts as 1, and a
// step above 3 as 3.
struct ResolveKey {
  std::uint64_t word = 0;
  friend bool operator==(const ResolveKey&, const ResolveKey&) = default;
};

ResolveKey make_resolve_key(Variant variant, bool high_contrast, bool comfortable,
                            bool reduced_motion, int text_scale_step);
Variant key_variant(ResolveKey key);
bool key_high_contrast(ResolveKey key);
bool key_comfortable(ResolveKey key);
bool key_reduced_motion(ResolveKey key);
int key_text_scale_step(ResolveKey key);

// What the UI framework adds to a request: text scale factors per step, and size overrides for
// both densities and for each.
struct TokenConfig {
  std::array<float, 4> text_scales{0.8333333f, 1.0f, 1.1666666f, 1.3333334f};
  SizeOverrideMap overrides;
  SizeOverrideMap compact_overrides;
  SizeOverrideMap comfortable_overrides;
};

// The configuration validation resolves with: the default factors and no overrides.
const TokenConfig& validation_token_config();

// The base overrides with the density's own laid over them.
SizeOverrideMap merge_size_overrides(const TokenConfig& config, bool comfortable);

// The value for `key` (without "base."), else for its fallback key, following the chain.
std::optional<float> size_override_lookup(const SizeOverrideMap& merged, std::string_view key);

// Writes the overrides into the number and length fields of `base`; nothing is range-checked.
void apply_size_overrides(const TokenConfig& config, bool comfortable, SizeBase& base);

// Sizes and line heights times `factor`, snapped to multiples of `step`.
std::array<TypeStyle, 9> scale_typography(const std::array<TypeStyle, 9>& roles, float factor,
                                          float step);

// The tokens of one request, in one pass (token references are not settled here).
Tokens build_resolved_theme(const DesignTheme& theme, ResolveKey key,
                            std::optional<std::string_view> app, const TokenConfig& config);

struct ReferenceChange {
  std::uint8_t layer = 0;
  ColorRole role = ColorRole::None;
  friend bool operator==(const ReferenceChange&, const ReferenceChange&) = default;
};

struct SettledTheme {
  DesignTheme theme;                     // a copy whose colour maps hold the settled colours
  std::vector<ReferenceChange> changes;  // still changing when the passes ran out
  std::optional<Tokens> tokens;          // the last pass's tokens, when everything settled
};

// Turns the request's references into colours by repeated builds; nothing when the request
// has no references.
std::optional<SettledTheme> settle_references(const DesignTheme& theme, ResolveKey key,
                                              std::optional<std::string_view> app,
                                              const TokenConfig& config);

// The references of the request that never settle, with the validation configuration.
std::vector<ReferenceChange> unsettled_references(const DesignTheme& theme, ResolveKey key,
                                                  std::optional<std::string_view> app);

// The tokens of a request with its references settled.
Tokens resolve_theme(const DesignTheme& theme, ResolveKey key, std::optional<std::string_view> app,
                     const TokenConfig& config);

}  // namespace tessaphon::theme
