#include "tessaphon/desktop_ui/component_measure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tessaphon/gui/headless.hpp"

namespace tessaphon {
namespace {

using Texts = std::vector<std::string>;

Texts texts_of(const ui_contract::CollectionList& list) {
  Texts out;
  for (const auto& item : list) out.push_back(std::any_cast<std::string>(item));
  return out;
}

void collect(gui::Context& ctx, const char* text) { ui_contract::collect_item(ctx, std::string(text)); }

// Closes every list the thread has open, innermost first.
std::vector<Texts> close_all(gui::Context& ctx) {
  std::vector<Texts> lists;
  while (auto list = ui_contract::close_collection(ctx)) lists.push_back(texts_of(*list));
  return lists;
}

struct Case {
  const char* name;
  desktop_ui::RowComponentRun component;
  gui::Vec2 size;
  Texts collected;
  bool with_caller_list;  // the caller has a list of its own open around the measuring
  Texts inner_collected = {};  // what a cell measured inside the run collected
};

TEST(ComponentMeasure, GivesTheSizeAndWhatTheRunCollectedAndLeavesTheStackAsFound) {
  const gui::Id probe_id = gui::id_from_str("measured row probe");
  Texts inner_collected;
  const desktop_ui::RowComponentRun cells = [&](gui::Context& ctx) {
    // The run reaches the context, which it could not with the context's lock held.
    ctx.data_insert(probe_id, 1);
    collect(ctx, "icon");
    collect(ctx, "label");
    return gui::Vec2{120.0f, 24.0f};
  };
  const desktop_ui::RowComponentRun nested = [&](gui::Context& ctx) {
    collect(ctx, "row");
    const auto inner = desktop_ui::measure_in_collection(ctx, [](gui::Context& c) {
      collect(c, "cell");
      return gui::Vec2{30.0f, 10.0f};
    });
    inner_collected = texts_of(inner.collected);
    collect(ctx, "after the cell");
    return gui::Vec2{inner.width + 50.0f, inner.height};
  };
  const desktop_ui::RowComponentRun self_closing = [](gui::Context& ctx) {
    collect(ctx, "dropped");
    (void)ui_contract::close_collection(ctx);
    return gui::Vec2{8.0f, 9.0f};
  };
  const Case cases[] = {
      {"a run that collects nothing", [](gui::Context&) { return gui::Vec2{0.0f, 18.5f}; }, {0.0f, 18.5f}, {}, false},
      {"a run that collects cells", cells, {120.0f, 24.0f}, {"icon", "label"}, false},
      {"cells measured inside the caller's open list", cells, {120.0f, 24.0f}, {"icon", "label"}, true},
      {"a run measuring a cell of its own", nested, {80.0f, 10.0f}, {"row", "after the cell"}, true, {"cell"}},
      {"a run that closed the collection itself", self_closing, {8.0f, 9.0f}, {}, false},
  };
  for (const Case& c : cases) {
    gui::Context ctx;
    gui::HeadlessBackend backend(ctx);
    inner_collected.clear();
    desktop_ui::MeasuredComponent measured;
    std::vector<Texts> left_open;
    backend.frame([&](gui::Context& ui) {
      if (c.with_caller_list) {
        ui_contract::open_collection(ui);
        collect(ui, "caller's");
      }
      measured = desktop_ui::measure_in_collection(ui, c.component);
      left_open = close_all(ui);
    });
    EXPECT_EQ(measured.width, c.size.x) << c.name;
    EXPECT_EQ(measured.height, c.size.y) << c.name;
    EXPECT_EQ(texts_of(measured.collected), c.collected) << c.name;
    EXPECT_EQ(left_open, c.with_caller_list ? std::vector<Texts>{{"caller's"}} : std::vector<Texts>{}) << c.name;
    EXPECT_EQ(inner_collected, c.inner_collected) << c.name;
  }
}

TEST(ComponentMeasure, ARunThatThrowsLeavesTheCallersListOnTop) {
  gui::Context ctx;
  ui_contract::open_collection(ctx);
  collect(ctx, "caller's");
  EXPECT_THROW(desktop_ui::measure_in_collection(ctx,
                                                 [](gui::Context& c) -> gui::Vec2 {
                                                   collect(c, "half a row");
                                                   throw std::runtime_error("component failed");
                                                 }),
               std::runtime_error);
  collect(ctx, "after");
  EXPECT_EQ(close_all(ctx), (std::vector<Texts>{{"caller's", "after"}}));
}

}  // namespace
}  // namespace tessaphon
