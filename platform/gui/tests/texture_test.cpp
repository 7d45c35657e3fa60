#include <gtest/gtest.h>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/texture.hpp"

namespace {

using namespace tessaphon::gui;

ColorImage solid(std::uint32_t w, std::uint32_t h) {
  return {w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 200)};
}

TEST(Textures, HandlesRetainAndTheLastOneFreesTheTextureInTheNextDelta) {
  Context ctx;
  ctx.tex_manager()->take_delta();
  std::optional<TextureHandle> a = ctx.load_texture("knob", solid(2, 2), {});
  const TextureId id = a->id();
  std::optional<TextureHandle> b = *a;  // a retain
  const FullOutput first = ctx.run(RawInput{}, [](Context&) {});
  ASSERT_EQ(first.textures_delta.set.size(), 1u);
  EXPECT_EQ(first.textures_delta.set[0].first, id);
  EXPECT_EQ(ctx.tex_manager()->meta(id)->name, "knob");

  a.reset();
  EXPECT_TRUE(ctx.tex_manager()->meta(id).has_value());
  EXPECT_TRUE(ctx.run(RawInput{}, [](Context&) {}).textures_delta.empty());
  b.reset();
  const FullOutput last = ctx.run(RawInput{}, [](Context&) {});
  EXPECT_EQ(last.textures_delta.free, std::vector<TextureId>{id});
  EXPECT_FALSE(ctx.tex_manager()->meta(id).has_value());
}

TEST(Textures, PartialUpdatesMustStayInsideTheImage) {
  auto manager = std::make_shared<TextureManager>();
  TextureHandle handle(manager, manager->alloc("wave", solid(8, 4), {}));
  manager->take_delta();
  struct Case {
    std::array<std::uint32_t, 2> pos;
    std::uint32_t w, h;
    bool ok;
  };
  const Case cases[] = {
      {{0, 0}, 8, 4, true},  {{6, 2}, 2, 2, true}, {{7, 0}, 2, 1, false},
      {{0, 3}, 1, 2, false}, {{0xffffffffu, 0}, 2, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(handle.set_partial(c.pos, solid(c.w, c.h), {}), c.ok) << c.pos[0] << "," << c.pos[1];
  const TexturesDelta delta = manager->take_delta();
  ASSERT_EQ(delta.set.size(), 2u);
  EXPECT_EQ(delta.set[1].second.pos, (std::array<std::uint32_t, 2>{6, 2}));
  // A whole update may change the size; pixels of the wrong length are refused.
  EXPECT_TRUE(handle.set(solid(3, 3), {}));
  EXPECT_EQ(handle.size(), (std::array<std::uint32_t, 2>{3, 3}));
  EXPECT_FALSE(handle.set({3, 3, std::vector<std::uint8_t>(5)}, {}));
}

TEST(Textures, PremultiplyingKeepsOpaquePixelsAndScalesTranslucentOnes) {
  const ColorImage image = premultiplied(3, 1, {255, 128, 0, 255, 255, 128, 0, 128, 9, 9, 9, 0});
  EXPECT_EQ(image.pixels,
            (std::vector<std::uint8_t>{255, 128, 0, 255, 128, 64, 0, 128, 0, 0, 0, 0}));
}

}  // namespace
