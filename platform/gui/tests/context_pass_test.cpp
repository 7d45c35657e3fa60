#include <gtest/gtest.h>

#include <memory>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/gui/context.hpp"

namespace {

using namespace tessaphon::gui;
using Trace = std::vector<std::string>;

// Writes each hook it sees into a shared trace, with its name in front.
template <int N>
class TracePlugin : public Plugin {
 public:
  TracePlugin(std::string name, std::shared_ptr<Trace> trace)
      : name_(std::move(name)), trace_(std::move(trace)) {}
  TypeId type_id() const override { return type_id_of<TracePlugin<N>>(); }
  std::string_view name() const override { return name_; }
  void setup(Context&) override { note("setup"); }
  void input(Context& ctx, RawInput& input) override {
    note("input");
    // A hook may use the context: the context holds no lock while it runs.
    (void)ctx.pixels_per_point();
    input.events.push_back(TextEvent{name_});
  }
  void begin_pass(Context& ctx) override { note("begin " + std::to_string(ctx.viewport_id().value)); }
  void end_pass(Context&) override { note("end"); }
  void output(Context&, FullOutput& out) override {
    note("output");
    out.runs += 100;
  }

 private:
  void note(const std::string& what) { trace_->push_back(name_ + " " + what); }
  std::string name_;
  std::shared_ptr<Trace> trace_;
};

ViewportBuilder titled(std::string title) {
  ViewportBuilder builder;
  builder.title = std::move(title);
  return builder;
}

RawInput input_for(ViewportId id, double time = 0.0) {
  RawInput input;
  input.viewport_id = id;
  input.viewport().inner_rect = Rect{{0, 0}, {100, 50}};
  input.time = time;
  return input;
}

TEST(ContextPlugins, SetupRunsOnceAndHooksRunInRegistrationOrderAroundThePass) {
  Context ctx;
  auto trace = std::make_shared<Trace>();
  EXPECT_TRUE(ctx.add_plugin(std::make_shared<TracePlugin<1>>("a", trace)));
  EXPECT_FALSE(ctx.add_plugin(std::make_shared<TracePlugin<1>>("again", trace)));
  EXPECT_TRUE(ctx.add_plugin(std::make_shared<TracePlugin<2>>("b", trace)));
  EXPECT_TRUE(ctx.has_plugin(type_id_of<TracePlugin<1>>()));
  EXPECT_FALSE(ctx.has_plugin(type_id_of<TracePlugin<3>>()));
  EXPECT_EQ(*trace, (Trace{"a setup", "b setup"}));
  trace->clear();

  std::vector<Event> seen;
  const FullOutput out = ctx.run(input_for(kRootViewport), [&](Context& c) {
    trace->push_back("ui");
    seen = c.input().events;
  });
  const std::string root = std::to_string(kRootViewport.value);
  EXPECT_EQ(*trace, (Trace{"a input", "b input", "a begin " + root, "b begin " + root, "ui",
                           "a end", "b end", "a output", "b output"}));
  // The input hooks' edits reach the pass; the output hooks' edits reach the caller.
  EXPECT_EQ(seen, (std::vector<Event>{TextEvent{"a"}, TextEvent{"b"}}));
  EXPECT_EQ(out.runs, 201u);

  int found = 0;
  EXPECT_TRUE(ctx.with_plugin<TracePlugin<2>>([&](TracePlugin<2>& p) {
    found = p.name() == "b" ? 1 : 0;
  }));
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(ctx.with_plugin<TracePlugin<3>>([](TracePlugin<3>&) {}));
}

TEST(ContextPlugins, NestedPassesOfAnotherWindowCallTheHooksToo) {
  Context ctx;
  auto trace = std::make_shared<Trace>();
  ctx.add_plugin(std::make_shared<TracePlugin<1>>("p", trace));
  const ViewportId child{7};
  ctx.set_immediate_viewport_runner(
      [](Context& c, ViewportId id, const ViewportBuilder&, const UiCallback& content) {
        c.run(input_for(id), content);
      });
  trace->clear();
  ctx.run(input_for(kRootViewport), [&](Context& c) {
    c.show_viewport_immediate(child, titled("Child"), [&](Context& inner) {
      trace->push_back("child ui, parent " + std::to_string(inner.parent_viewport_id().value));
    });
  });
  const std::string root = std::to_string(kRootViewport.value);
  EXPECT_EQ(*trace, (Trace{"p input", "p begin " + root, "p input", "p begin 7",
                           "child ui, parent " + root, "p end", "p output", "p end",
                           "p output"}));
}

TEST(ContextPasses, DiscardsAreGrantedUpToThePassLimitThenRefused) {
  struct Case {
    std::uint32_t limit;
    int asks_per_run;
    std::vector<bool> answers;
    std::uint32_t runs;
  };
  const Case cases[] = {
      {1, 1, {false}, 1},
      {2, 1, {true, false}, 2},
      {3, 1, {true, true, false}, 3},
      // One reason asked three times in one run: three requests, one rerun.
      {2, 3, {true, true, true, false, false, false}, 2},
  };
  for (const Case& c : cases) {
    Context ctx;
    ctx.set_pass_limit(c.limit);
    std::vector<bool> answers;
    const FullOutput out = ctx.run(input_for(kRootViewport), [&](Context& inner) {
      for (int i = 0; i < c.asks_per_run; ++i)
        answers.push_back(inner.request_discard("layout memory changed"));
    });
    EXPECT_EQ(answers, c.answers) << c.limit;
    EXPECT_EQ(out.runs, c.runs) << c.limit;
    EXPECT_EQ(out.discard_requests.size(), static_cast<std::size_t>(c.asks_per_run));
    EXPECT_EQ(ctx.frame_nr(), 1u);
    EXPECT_EQ(ctx.pass_nr(), c.runs);
  }
}

TEST(ContextPasses, ARerunSeesThePassEventsAgain) {
  Context ctx;
  RawInput input = input_for(kRootViewport);
  input.events.push_back(KeyEvent{Key::Tab, true, false, {}, std::nullopt});
  std::vector<std::uint8_t> taken;
  ctx.run(input, [&](Context& c) {
    taken.push_back(c.take_tab(kRootViewport));
    c.request_discard("again");
  });
  EXPECT_EQ(taken, (std::vector<std::uint8_t>{1, 1}));
}

TEST(ContextPasses, AWindowNotShownByItsParentsPassIsGone) {
  Context ctx;
  const ViewportId child{42};
  bool show = true;
  const auto ui = [&](Context& c) {
    if (show) c.show_viewport_immediate(child, titled("Meter"), [](Context&) {});
  };
  FullOutput out = ctx.run(input_for(kRootViewport), ui);
  ASSERT_TRUE(out.viewports.contains(child));
  EXPECT_EQ(out.viewports.at(child).kind, ViewportClass::Embedded);
  EXPECT_EQ(out.viewports.at(child).builder.title, "Meter");
  show = false;
  out = ctx.run(input_for(kRootViewport), ui);
  EXPECT_FALSE(out.viewports.contains(child));
  EXPECT_EQ(ctx.viewport_ids(), (std::vector<ViewportId>{kRootViewport}));
  EXPECT_EQ(ctx.viewport_pass_nr(child), 0u);
}

TEST(ContextRepaint, RequestsCarryTheirCauseIntoTheNextOutputFromAnyThread) {
  Context ctx;
  std::thread([&] { ctx.request_repaint(); }).join();
  const FullOutput out = ctx.run(input_for(kRootViewport), [](Context&) {});
  const ViewportOutput& root = out.viewports.at(kRootViewport);
  EXPECT_EQ(root.repaint_delay, 0.0);
  ASSERT_EQ(root.repaint_causes.size(), 1u);
  EXPECT_NE(root.repaint_causes[0].file.find("context_pass_test.cpp"), std::string::npos);
  // Taken with the output: the next pass asks for nothing.
  const FullOutput next = ctx.run(input_for(kRootViewport), [](Context&) {});
  EXPECT_EQ(next.viewports.at(kRootViewport).repaint_delay, std::nullopt);
}

TEST(ContextRepaint, AZoomChangeRepaintsEveryWindowAndTheSameZoomNone) {
  Context ctx;
  ctx.set_zoom(1.0f);
  FullOutput out = ctx.run(input_for(kRootViewport), [](Context&) {});
  EXPECT_EQ(out.viewports.at(kRootViewport).repaint_delay, std::nullopt);
  ctx.set_zoom(1.5f);
  EXPECT_EQ(ctx.zoom_factor(), 1.5f);
  out = ctx.run(input_for(kRootViewport), [](Context& c) {
    EXPECT_FLOAT_EQ(c.pixels_per_point(), 1.5f);
  });
  EXPECT_EQ(out.viewports.at(kRootViewport).repaint_delay, 0.0);
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    ctx.set_zoom(bad);
    EXPECT_EQ(ctx.zoom_factor(), 1.5f);
  }
}

TEST(ContextStyles, BothStylesTakeTheFlagAndThePair) {
  Context ctx;
  ctx.styles_set_flag(1);
  ctx.styles_set_pair(Vec2{24.0f, 20.0f});
  for (bool dark : {true, false}) {
    const Style style = ctx.style(dark);
    EXPECT_EQ(style.dark, dark);
    EXPECT_EQ(style.text_flag, 1);
    EXPECT_EQ(style.interact_size, (Vec2{24.0f, 20.0f}));
  }
}

}  // namespace
