#include "tessaphon/ui_contract/dock_drag_slot.hpp"

#include <gtest/gtest.h>

#include "tessaphon/ui_contract/runtime/pass_drag.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace {

using namespace tessaphon;
namespace dd = ui_contract::dock_drag;

struct TabPayload {
  int panel = 0;
};
struct OtherPayload {
  int value = 0;
};

TEST(DockDragSlot, ThePayloadIsReadBackByItsType) {
  gui::Context ctx;
  EXPECT_EQ(dd::overlay_open_kind7<TabPayload>(ctx), nullptr);
  EXPECT_EQ(dd::frame_read_mask(ctx), 1u << dd::kDragSlot);

  auto payload = std::make_shared<const TabPayload>(TabPayload{3});
  dd::start_drag_with_payload(ctx, 99, payload, std::string("Clips"));
  EXPECT_EQ(dd::overlay_open_kind7<TabPayload>(ctx), payload);
  EXPECT_EQ(dd::overlay_open_kind7<OtherPayload>(ctx), nullptr);
  EXPECT_EQ(dd::drag_source(ctx), 99u);
  EXPECT_EQ(dd::drag_label(ctx), "Clips");
  // The drag is the pass state's one drag: its typed reader finds it too.
  EXPECT_EQ(ui_contract::overlay_open_kind7(ctx, gui::type_id_of<TabPayload>())->value, payload);

  // A second start while one drag is in flight changes nothing and releases its payload.
  auto refused = std::make_shared<const OtherPayload>();
  std::weak_ptr<const OtherPayload> watch = refused;
  dd::start_drag_with_payload(ctx, 5, std::move(refused), std::nullopt);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(dd::drag_source(ctx), 99u);
}

TEST(DockDragSlot, TheRequestEndsTheDragWithItsOutcome) {
  struct Case {
    std::int32_t kind;
    dd::DragOutcome outcome;
  };
  for (const Case c : {Case{2, dd::DragOutcome::Cancelled}, Case{4, dd::DragOutcome::Dropped},
                       Case{5, dd::DragOutcome::Ended}}) {
    gui::Context ctx;
    dd::pass_take_request_apply(ctx, c.kind);
    EXPECT_EQ(dd::drag_outcome(ctx), std::nullopt) << "no drag, no outcome";
    auto payload = std::make_shared<const TabPayload>();
    std::weak_ptr<const TabPayload> watch = payload;
    dd::start_drag_with_payload(ctx, 1, std::move(payload), std::nullopt);
    dd::pass_take_request_apply(ctx, c.kind);
    EXPECT_TRUE(watch.expired()) << c.kind;
    EXPECT_EQ(dd::drag_outcome(ctx), c.outcome) << c.kind;
    EXPECT_EQ(dd::drag_source(ctx), std::nullopt);
  }
}

TEST(DockDragSlot, TheReadMaskBelongsToOneFrameAndTheOutcomeToOnePassTime) {
  gui::Context ctx;
  dd::frame_record_note_read(ctx, 3);
  dd::frame_record_note_read(ctx, 3);
  dd::frame_record_note_read(ctx, 40);  // beyond the mask: ignored
  EXPECT_EQ(dd::frame_read_mask(ctx), 1u << 3);
  dd::start_drag_with_payload(ctx, 1, std::make_shared<const TabPayload>(), std::nullopt);
  std::uint32_t in_next_pass = 1;
  ctx.run(gui::RawInput{}, [&](gui::Context& c) {
    ui_contract::pass_state_begin(c);
    in_next_pass = dd::frame_read_mask(c);
  });
  EXPECT_EQ(in_next_pass, 0u);
  // The drag itself outlives the frame.
  EXPECT_EQ(dd::drag_source(ctx), 1u);
  dd::pass_take_request_apply(ctx, 2);
  EXPECT_EQ(dd::drag_outcome(ctx), dd::DragOutcome::Cancelled);
  gui::RawInput later;
  later.time = 1.0;
  ctx.run(later, [](gui::Context&) {});
  EXPECT_EQ(dd::drag_outcome(ctx), std::nullopt);
}

}  // namespace
