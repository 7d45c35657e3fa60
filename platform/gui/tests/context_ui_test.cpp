#include <gtest/gtest.h>

#include "tessaphon/gui/context.hpp"

namespace {

using namespace tessaphon::gui;

TEST(ContextIme, TheHandleIsSetOnlyOnAnExistingRequest) {
  Context ctx;
  ctx.ime_set_handle({5, 6});
  EXPECT_EQ(ctx.ime_handle(), (std::array<std::uint64_t, 2>{0, 0}));
  EXPECT_EQ(ctx.ime_owner().first, 0u);

  ImeRequest request;
  request.surrounding_text = "text";
  request.owner = 11;
  request.owner_word = 12;
  ctx.ime_replace(request);
  ctx.ime_set_handle({5, 6});
  EXPECT_EQ(ctx.ime_owner(), (std::pair<std::uint64_t, std::uint64_t>{11, 12}));
  EXPECT_EQ(ctx.ime_handle(), (std::array<std::uint64_t, 2>{5, 6}));
  const auto held = ctx.ime_request();
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE(held->handle_set);
  EXPECT_EQ(held->surrounding_text, "text");  // the rest of the request is untouched
  ctx.ime_clear();
  EXPECT_EQ(ctx.ime_request(), std::nullopt);
}

TEST(ContextLayers, ALayerRegisteredTwiceKeepsOnePlaceInTheOrder) {
  Context ctx;
  const LayerId a{LayerOrder::Middle, id_from_str("a")};
  const LayerId b{LayerOrder::Middle, id_from_str("b")};
  const LayerId a_other_order{LayerOrder::Foreground, id_from_str("a")};
  ctx.area_register(a, AreaState{});
  ctx.area_register(b, AreaState{});
  ctx.area_register(a, AreaState{Rect{{1, 1}, {2, 2}}, true, false});
  ctx.area_register(a_other_order, AreaState{});
  EXPECT_EQ(ctx.layer_order(), (std::vector<LayerId>{a, b, a_other_order}));
  EXPECT_EQ(ctx.area_state(b.id), AreaState{});
}

TEST(ContextFocus, InterestIsRefusedUnderAModalLayerButARequestStillFocuses) {
  Context ctx;
  const LayerId below{LayerOrder::Middle, id_from_str("panel")};
  const LayerId modal{LayerOrder::Foreground, id_from_str("dialog")};
  const Id field = id_from_str("field");
  const Id button = id_from_str("button");
  ctx.run(RawInput{}, [&](Context& c) {
    c.area_register(below, AreaState{});
    AreaState modal_area;
    modal_area.modal = true;
    c.area_register(modal, modal_area);
    c.focus_interest(field, below, false);
    c.focus_interest(button, modal, false);
    EXPECT_FALSE(c.focus_interested(field));
    EXPECT_TRUE(c.focus_interested(button));

    c.focus_interest(field, below, true);
    FocusState focus = c.focus();
    EXPECT_EQ(focus.focused, field);
    EXPECT_EQ(focus.mark, kFocusMarkRequested);
    EXPECT_TRUE(focus.changed);

    c.focus_keep(button);  // not focused: nothing changes
    EXPECT_EQ(c.focus(), focus);
    c.focus_keep(field);
    EXPECT_EQ(c.focus().mark, kFocusMarkUnset);

    c.focus_give(button, EventFilter{.tab = true});
    focus = c.focus();
    EXPECT_EQ(focus.focused, button);
    EXPECT_TRUE(focus.filter.tab);
    EXPECT_EQ(focus.mark, kFocusMarkRequested);
  });
}

}  // namespace
