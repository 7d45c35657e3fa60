#include <gtest/gtest.h>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/platform_output.hpp"

namespace {

using namespace tessaphon::gui;

TEST(PlatformOutput, APassGivesItsLastPointerAndLinkAndAllItsCopiedText) {
  Context ctx;
  int runs = 0;
  const FullOutput out = ctx.run(RawInput{}, [&](Context& c) {
    // The first run is discarded with everything it asked for.
    if (runs++ == 0) {
      c.open_url("https://discarded.invalid");
      c.copy_text("lost ");
      c.request_discard("again");
      return;
    }
    c.set_cursor_icon(CursorIcon::Text);
    c.set_cursor_icon(CursorIcon::ResizeHorizontal);
    c.copy_text("two ");
    c.copy_text("clips");
    c.open_url("https://example.invalid/a");
    c.open_url("https://example.invalid/b");
  });
  EXPECT_EQ(out.platform_output.cursor_icon, CursorIcon::ResizeHorizontal);
  EXPECT_EQ(out.platform_output.copied_text, "two clips");
  EXPECT_EQ(out.platform_output.open_url, "https://example.invalid/b");
  // The next pass starts from nothing.
  const FullOutput next = ctx.run(RawInput{}, [](Context&) {});
  EXPECT_EQ(next.platform_output, PlatformOutput{});
}

TEST(PlatformOutput, OnlyWebAndMailLinksAreOpened) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.invalid/manual", true},
      {"HTTP://example.invalid", true},
      {"mailto:support@example.invalid", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"https://example.invalid/\nsecond-line", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(openable_url(c.url), c.openable) << c.url;
}

}  // namespace
