#include "tessaphon/desktop_ui/response_clicks.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaphon;
using ui_contract::WidgetResponse;

// Whether any response counts, asked inside a pass whose input clicked the primary button or not.
bool asked(bool pointer_clicked, const std::optional<WidgetResponse>& first,
           const std::optional<WidgetResponse>& second, std::vector<WidgetResponse> rest) {
  gui::Context ctx;
  gui::RawInput input;
  input.viewport().inner_rect = gui::Rect{{0, 0}, {200, 100}};
  if (pointer_clicked) {
    input.events.push_back(gui::PointerMovedEvent{{10, 10}});
    input.events.push_back(gui::PointerButtonEvent{{10, 10}, gui::PointerButton::Primary, true, {}});
    input.events.push_back(gui::PointerButtonEvent{{10, 10}, gui::PointerButton::Primary, false, {}});
  }
  bool answer = false;
  ctx.run(std::move(input), [&](gui::Context& c) { answer = desktop_ui::any_response_clicked(c, first, second, rest); });
  return answer;
}

TEST(AnyResponseClicked, ACodeClickAlwaysCountsAPointerClickOnlyWithThePrimaryButton) {
  const WidgetResponse plain{gui::Id{1}, false, false};
  const WidgetResponse clicked{gui::Id{2}, true, false};
  const WidgetResponse by_code{gui::Id{3}, false, true};
  struct Case {
    const char* name;
    bool pointer_clicked;
    std::optional<WidgetResponse> first, second;
    std::vector<WidgetResponse> rest;
    bool counts;
  };
  const Case cases[] = {
      {"nothing at all", true, std::nullopt, std::nullopt, {}, false},
      {"no response clicked", true, plain, plain, {plain}, false},
      {"the first, clicked", true, clicked, std::nullopt, {}, true},
      {"clicked without a primary click in the pass", false, clicked, clicked, {clicked}, false},
      {"the second, clicked by code", false, std::nullopt, by_code, {}, true},
      {"the last of the list, clicked", true, plain, plain, {plain, plain, clicked}, true},
      {"the list, clicked by code", false, std::nullopt, std::nullopt, {plain, by_code}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(asked(c.pointer_clicked, c.first, c.second, c.rest), c.counts) << c.name;
}

}  // namespace
