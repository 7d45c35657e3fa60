#include "tessaphon/gui/headless.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessaphon::gui;

// A main window that shows a mixer window while `show` holds; each window notes what it saw.
struct TwoWindowScript {
  bool show = true;
  std::vector<std::string> trace;

  UiCallback ui() {
    return [this](Context& ctx) {
      trace.push_back("main " + std::to_string(ctx.viewport_id().value == kRootViewport.value));
      if (!show) return;
      ViewportBuilder builder;
      builder.title = "Mixer";
      builder.inner_size = Vec2{320, 200};
      ctx.show_viewport_immediate(ViewportId{9}, builder, [this](Context& inner) {
        const auto clicked = inner.clicked(PointerButton::Primary);
        trace.push_back("mixer " + std::to_string(inner.viewport().inner_rect->width()) +
                        (clicked ? " clicked" : ""));
        if (clicked) inner.send_viewport_cmd(viewport_command::Title{"Mixer (clicked)"});
      });
    };
  }
};

TEST(Headless, ASecondWindowRunsItsOwnPassWithItsOwnInputAndGoesWhenNotShown) {
  Context ctx;
  HeadlessBackend backend(ctx);
  TwoWindowScript script;
  const ViewportId mixer{9};

  FullOutput out = backend.frame(script.ui());
  EXPECT_EQ(backend.open_windows(), std::vector<ViewportId>{mixer});
  EXPECT_EQ(out.viewports.at(mixer).kind, ViewportClass::Immediate);
  EXPECT_EQ(out.viewports.at(mixer).parent, kRootViewport);
  EXPECT_EQ(out.viewports.at(mixer).builder.title, "Mixer");

  backend.set_time(0.1);
  backend.push_event(mixer, PointerButtonEvent{{5, 5}, PointerButton::Primary, true, {}});
  backend.push_event(mixer, PointerButtonEvent{{5, 5}, PointerButton::Primary, false, {}});
  out = backend.frame(script.ui());
  ASSERT_EQ(out.viewports.at(mixer).commands.size(), 1u);
  EXPECT_FALSE(ctx.clicked(PointerButton::Primary));  // the main window saw no click

  script.show = false;
  out = backend.frame(script.ui());
  EXPECT_TRUE(backend.open_windows().empty());
  EXPECT_FALSE(out.viewports.contains(mixer));
  EXPECT_EQ(script.trace, (std::vector<std::string>{"main 1", "mixer 320.000000", "main 1",
                                                    "mixer 320.000000 clicked", "main 1"}));
}

TEST(Headless, WithoutTheBackendAnImmediateWindowIsEmbeddedInItsParent) {
  Context ctx;
  TwoWindowScript script;
  const FullOutput out = ctx.run(RawInput{}, [&](Context& c) {
    c.show_viewport_immediate(ViewportId{9}, ViewportBuilder{}, [&](Context& inner) {
      script.trace.push_back(inner.viewport_id() == kRootViewport ? "inside main" : "own pass");
    });
  });
  EXPECT_EQ(script.trace, std::vector<std::string>{"inside main"});
  EXPECT_EQ(out.viewports.at(ViewportId{9}).kind, ViewportClass::Embedded);
}

}  // namespace
