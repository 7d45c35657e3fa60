// One pass of a large UI on the context: 2,000 components, each deriving 8 ids, making 4 data
// store accesses and 10 context queries. Goal: under 1 ms of CPU, a quarter of the 4 ms frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "tessaphon/gui/context.hpp"

namespace {

using namespace tessaphon::gui;

constexpr int kComponents = 2000;

struct Remembered {
  float width = 0.0f;
  std::uint64_t stamp = 0;
};

void one_component(Context& ctx, Id parent, int index, std::uint64_t& sink) {
  const Id self = IdHasher().text("component").number(static_cast<std::uint64_t>(index)).child_of(parent);
  const Id ids[] = {id_with_str(self, "hover"),   id_with_str(self, "columns"),
                    id_with_str(self, "edit"),    id_with_str(self, "size_log"),
                    id_with_str(self, "anim"),    id_with_str(self, "pane_grip"),
                    id_with_str(self, "scrub")};
  for (const Id& id : ids) sink ^= id.value;

  auto held = ctx.data_get<Remembered>(ids[0]);
  ctx.data_insert(ids[0], Remembered{held ? held->width + 1.0f : 1.0f, sink});
  if (auto size = ctx.data_take<Remembered>(ids[3])) sink += size->stamp;
  ctx.data_insert(ids[3], Remembered{2.0f, sink});

  sink += static_cast<std::uint64_t>(ctx.pixels_per_point());
  sink += static_cast<std::uint64_t>(ctx.pixels_per_point() * 2.0f);
  sink += ctx.pointer_pos().has_value() ? 1 : 0;
  sink += ctx.any_button_down() ? 1 : 0;
  sink += ctx.clicked(PointerButton::Primary) ? 1 : 0;
  sink += ctx.hit_ids().click;
  sink += ctx.max_texture_side();
  sink += ctx.modifiers().shift ? 1 : 0;
  sink += ctx.key_pressed(Key::Enter) ? 1 : 0;
  sink += static_cast<std::uint64_t>(ctx.time());
}

void BM_PassOfTwoThousandComponents(benchmark::State& state) {
  Context ctx;
  RawInput input;
  input.viewport().inner_rect = Rect{{0, 0}, {1920, 1080}};
  input.events.push_back(PointerMovedEvent{{300, 200}});
  const Id root = id_from_str("root");
  std::uint64_t sink = 0;
  const UiCallback ui = [&](Context& c) {
    for (int i = 0; i < kComponents; ++i) one_component(c, root, i, sink);
  };
  for (auto _ : state) {
    input.time += 1.0 / 240.0;
    benchmark::DoNotOptimize(ctx.run(input, ui));
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PassOfTwoThousandComponents)->Unit(benchmark::kMicrosecond);

}  // namespace
