// The per-frame look-ups make no heap allocation.
#include <gtest/gtest.h>

#include "tessaphon/base/testing/counting_allocator.hpp"

#include "tessaphon/theme/builtins.hpp"
#include "tessaphon/theme/lookup.hpp"
#include "tessaphon/theme/resolve.hpp"

namespace tessaphon::theme {
namespace {

TEST(FrameLookups, AllocateNothing) {
  const Tokens tokens = resolve_theme(choose_builtin_theme(kBrandThemeId),
                                      make_resolve_key(Variant::Light, false, false, false, 1),
                                      "tessaphon", TokenConfig{});
  const base::testing::AllocationCounter counter;
  Rgba8 sum = 0;
  for (int emphasis = 0; emphasis < 5; ++emphasis) {
    for (int tone = 0; tone < 6; ++tone) {
      const WidgetColors colors =
          derive_widget_colors(static_cast<Emphasis>(emphasis), static_cast<Tone>(tone), tokens);
      sum += colors.fill.disabled;
    }
  }
  for (std::size_t index = 0; index < kColorRoleCount; ++index)
    sum += theme_color(tokens.color, role_at(index));
  sum += rgba_to_color32(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_NE(sum, 0u);
  // The counter does see allocations.
  auto* probe = new int(3);
  EXPECT_EQ(counter.count(), 1u);
  delete probe;
}

}  // namespace
}  // namespace tessaphon::theme
