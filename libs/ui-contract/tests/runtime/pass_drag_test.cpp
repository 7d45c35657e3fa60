#include <gtest/gtest.h>

#include "tessaphon/ui_contract/runtime/pass_drag.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

constexpr gui::ViewportId kMain = gui::kRootViewport;
constexpr gui::ViewportId kSecond{7};
const gui::LayerId kLow{gui::LayerOrder::Middle, gui::id_from_str("low")};
const gui::LayerId kHigh{gui::LayerOrder::Middle, gui::id_from_str("high")};

DropShape box(float x0, float y0, float x1, float y1) { return {2, {{x0, y0}, {x1, y1}}}; }

// Passes of one context's windows; each pass sets what its input says of the pointer.
struct DragWorld {
  gui::Context ctx;
  struct Frame {
    std::uint8_t held = 0;
    std::uint8_t released = 255;
    std::optional<gui::Vec2> pointer;
    std::uint32_t key_word = 0;
  };

  void pass(gui::ViewportId viewport, Frame frame, const std::function<void(gui::Context&)>& body = {}) {
    gui::RawInput input;
    input.viewport_id = viewport;
    input.viewports[viewport] = {};
    ctx.run(input, [&](gui::Context& c) {
      pass_state_begin(c);
      ViewportRecords& r = viewport_records(pass_state_of(c), c.viewport_id());
      r.frame.held_buttons = frame.held;
      r.frame.released_button = frame.released;
      r.frame.pointer = frame.pointer;
      r.frame.key_word = frame.key_word;
      c.area_register(kLow, {});
      c.area_register(kHigh, {});
      drag_begin_pass(c);
      if (body) body(c);
      drag_end_pass(c);
    });
  }
  PassState& state() { return pass_state_of(ctx); }
};

TEST(PassDrag, ADropInTheSameWindowIsDeliveredOnceInTheReleasePass) {
  DragWorld w;
  w.pass(kMain, {1, 255, gui::Vec2{5, 5}}, [](gui::Context& c) {
    drag_start(c, 11, nullptr, drag_value(std::string("clip")), {}, nullptr);
    drag_start(c, 12, nullptr, drag_value(std::string("other")), {}, nullptr);  // ignored
    sense_parts_register(c, {100, kLow, box(0, 0, 50, 50), DropEffect::Copy, nullptr, false, false});
  });
  ASSERT_TRUE(w.state().drag.has_value());
  EXPECT_EQ(w.state().drag->source_id, 11u);
  EXPECT_EQ(w.state().drag->button, 0);
  EXPECT_EQ(viewport_records(w.state(), kMain).window_requests,
            (std::vector<WindowRequest>{{4, kEffectCursors[1]}}));

  int delivered = 0;
  w.pass(kMain, {0, 0, gui::Vec2{5, 5}}, [&](gui::Context& c) {
    sense_parts_register(c, {100, kLow, box(0, 0, 50, 50), DropEffect::Copy, nullptr, false, false});
    for (int i = 0; i < 2; ++i) delivered += hover_state_query(c, 100, 0, DropEffect::Copy, {}) ? 1 : 0;
    const auto payload = overlay_open_kind7(c, gui::type_id_of<std::string>());
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*static_cast<const std::string*>(payload->value.get()), "clip");
  });
  EXPECT_EQ(delivered, 1);
  EXPECT_FALSE(w.state().drag.has_value());
}

TEST(PassDrag, AReleaseOverAnotherWindowIsDeliveredThereInItsNextPass) {
  DragWorld w;
  w.state().global_pointer = gui::Vec2{520, 20};
  viewport_records(w.state(), kMain).pointer.screen_rect = gui::Rect{{0, 0}, {400, 300}};
  viewport_records(w.state(), kSecond).pointer.screen_rect = gui::Rect{{500, 0}, {800, 300}};
  const auto target = [](gui::Context& c) {
    sense_parts_register(c, {200, kLow, box(0, 0, 100, 100), DropEffect::Move, nullptr, false, false});
  };
  w.pass(kMain, {1, 255, std::nullopt},
         [](gui::Context& c) { drag_start(c, 21, nullptr, drag_value(7), {}, nullptr); });
  w.pass(kSecond, {0, 255, std::nullopt}, target);  // the pointer is over the second window
  EXPECT_TRUE(viewport_records(w.state(), kSecond).drop_targets.chosen_owner == 200);
  w.pass(kMain, {0, 0, std::nullopt});  // released in the origin window
  ASSERT_TRUE(w.state().drag.has_value());
  EXPECT_EQ(w.state().drag->phase, DragPhase::Released);
  bool delivered = false;
  w.pass(kSecond, {0, 255, std::nullopt}, [&](gui::Context& c) {
    target(c);
    delivered = hover_state_query(c, 200, 0, DropEffect::Move, {});
    EXPECT_FALSE(hover_state_query(c, 200, 0, DropEffect::Move, {}));
  });
  EXPECT_TRUE(delivered);
  w.pass(kMain, {0, 255, std::nullopt});
  w.pass(kMain, {0, 255, std::nullopt});
  EXPECT_FALSE(w.state().drag.has_value());  // gone after the pass following the release
}

TEST(PassDrag, TheTargetOnTheHigherLayerWinsAndEqualLayersTakeTheLater) {
  DragWorld w;
  w.pass(kMain, {1, 255, gui::Vec2{5, 5}}, [](gui::Context& c) {
    drag_start(c, 1, nullptr, drag_value(1), {}, nullptr);
    sense_parts_register(c, {300, kHigh, box(0, 0, 10, 10), DropEffect::Move, nullptr, false, false});
    sense_parts_register(c, {300, kLow, box(0, 0, 10, 10), DropEffect::Move, nullptr, false, false});
    sense_parts_register(c, {301, kLow, box(0, 0, 10, 10), DropEffect::Move, nullptr, true, false});
    EXPECT_EQ(drop_targets_owned_count(c, 300), 2u);
  });
  const DropTargetRecord& r = viewport_records(w.state(), kMain).drop_targets;
  EXPECT_EQ(r.chosen_owner, 300u);
  EXPECT_EQ(r.chosen_index, 0u);  // the high layer, registered first
  w.pass(kMain, {1, 255, gui::Vec2{5, 5}}, [](gui::Context& c) {
    sense_parts_register(c, {400, kLow, box(0, 0, 10, 10), DropEffect::Move, nullptr, false, false});
    sense_parts_register(c, {401, kLow, box(0, 0, 10, 10), DropEffect::Move, nullptr, false, false});
  });
  EXPECT_EQ(r.chosen_owner, 401u);
}

TEST(PassDrag, PayloadsAreFoundByTypeAmongThePayloadAndItsItems) {
  DragWorld w;
  w.pass(kMain, {0, 255, std::nullopt}, [](gui::Context& c) {
    drag_start(c, 1, nullptr, drag_value(1), {drag_value(std::string("a")), drag_value(std::string("b"))},
               nullptr);
    EXPECT_EQ(*static_cast<const std::string*>(overlay_open_kind7(c, gui::type_id_of<std::string>())->value.get()),
              "a");
    EXPECT_FALSE(overlay_open_kind7(c, gui::type_id_of<double>()).has_value());
  });
}

TEST(PassDrag, AGlobalPointerOnAWindowsEdgeCountsAsInside) {
  DragWorld w;
  viewport_records(w.state(), kSecond).pointer.screen_rect = gui::Rect{{100, 100}, {200, 200}};
  w.state().global_pointer = gui::Vec2{200, 100};
  EXPECT_EQ(pointer_in_viewport(w.ctx, kSecond, std::nullopt), (gui::Vec2{100, 0}));
  w.state().global_pointer = gui::Vec2{200.5f, 100};
  EXPECT_EQ(pointer_in_viewport(w.ctx, kSecond, gui::Vec2{1, 1}), std::nullopt);
  w.state().global_pointer.reset();
  EXPECT_EQ(pointer_in_viewport(w.ctx, kSecond, gui::Vec2{1, 1}), (gui::Vec2{1, 1}));
}

TEST(PassDrag, EndingADragRecordsItsOutcomeByCompletionKind) {
  for (const auto& [kind, outcome] : {std::pair{2, 0}, std::pair{4, 3}, std::pair{7, 1}}) {
    DragWorld w;
    std::uint8_t seen = 255;
    w.pass(kMain, {1, 255, std::nullopt}, [&](gui::Context& c) {
      drag_start(c, 1, nullptr, drag_value(1), {}, nullptr);
      pass_take_request_apply(c, kind);
      seen = viewport_record_byte(c, c.time());
    });
    EXPECT_EQ(seen, outcome) << kind;
    EXPECT_FALSE(w.state().drag.has_value());
  }
}

TEST(PassDrag, TheDropEffectFollowsTheModifierKeys) {
  const struct {
    std::uint32_t key_word;
    bool prefer_copy;
    DropEffect effect;
  } cases[] = {
      {0, false, DropEffect::Move},
      {1u << 16, false, DropEffect::Copy},
      {1, false, DropEffect::Move},
      {1 | (1u << 16), true, DropEffect::Link},
  };
  for (const auto& c : cases) {
    DragWorld w;
    w.pass(kMain, {0, 255, std::nullopt, c.key_word},
           [&](gui::Context& ctx) { EXPECT_EQ(drop_effect_from_keys(ctx, c.prefer_copy), c.effect) << c.key_word; });
  }
}

TEST(PassDrag, DroppedFilesFromTheDesktopReachAFileTarget) {
  DragWorld w;
  ViewportRecords& r = viewport_records(w.state(), kMain);
  r.hovered_files = {{"/tmp/take.wav", "audio/x-wav"}};
  const auto target = [](gui::Context& c) {
    sense_parts_register(c, {500, kLow, box(0, 0, 50, 50), DropEffect::Copy, nullptr, false, true});
  };
  w.pass(kMain, {0, 255, gui::Vec2{5, 5}}, target);
  ASSERT_TRUE(w.state().drag && w.state().drag->from_files);
  r.dropped_items = {{"/tmp/take.wav", {}},
                     {"notes.txt", [] { return std::optional(std::vector<std::uint8_t>{'h', 'i'}); }}};
  r.hovered_files.clear();
  std::vector<DroppedFile> files;
  w.pass(kMain, {0, 255, gui::Vec2{5, 5}}, [&](gui::Context& c) {
    target(c);
    ASSERT_TRUE(hover_state_query(c, 500, 0, DropEffect::Copy, {}));
    files = *static_cast<const std::vector<DroppedFile>*>(
        overlay_open_kind7(c, gui::type_id_of<std::vector<DroppedFile>>())->value.get());
  });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "take.wav");
  EXPECT_EQ(files[0].path, "/tmp/take.wav");
  EXPECT_EQ(files[0].mime, "");  // the hover list it came with was gone by the drop
  EXPECT_EQ(files[0].bytes, nullptr);
  EXPECT_EQ(files[1].name, "notes.txt");
  EXPECT_FALSE(files[1].path.has_value());
  EXPECT_EQ(*files[1].bytes, (std::vector<std::uint8_t>{'h', 'i'}));
  EXPECT_FALSE(w.state().drag.has_value());

  EXPECT_EQ(dropped_file_fill_mime({"a", "", "/x//a.wav", nullptr}, {{"/x/a.wav", "audio/wav"}}).mime,
            "audio/wav");
}

}  // namespace
