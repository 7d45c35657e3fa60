// Counts heap allocations made by the calling thread, so the per-frame look-ups can be shown to
// make none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tessaphon/theme/builtins.hpp"
#include "tessaphon/theme/lookup.hpp"
#include "tessaphon/theme/resolve.hpp"

namespace {
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace tessaphon::theme {
namespace {

TEST(FrameLookups, AllocateNothing) {
  const Tokens tokens = resolve_theme(choose_builtin_theme(kBrandThemeId),
                                      make_resolve_key(Variant::Light, false, false, false, 1),
                                      "tessaphon", TokenConfig{});
  const std::size_t before = allocations;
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
  EXPECT_EQ(allocations, before);
  EXPECT_NE(sum, 0u);
  // The counter does see allocations.
  auto* probe = new int(3);
  EXPECT_EQ(allocations, before + 1);
  delete probe;
}

}  // namespace
}  // namespace tessaphon::theme
