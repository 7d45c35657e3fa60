#include "tessaphon/desktop_ui/first_applicable_edit.hpp"

#include <gtest/gtest.h>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"

namespace {

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using tessaphon::desktop_ui::first_applicable_edit;

const dk::RulesFunction<Panel> kBuiltIn = d::BuiltInRules<Panel>{};

TEST(FirstApplicableEdit, TriesTheFirstThenEachSourceInOrder) {
  const dk::Workspace w = dk::default_edit_layout();
  // Moving a panel onto its own tab changes nothing; moving MIDI beside the clips does.
  const dk::Action nothing = d::edit::Move<Panel>{Panel::Midi, Panel::Midi, d::TabPlacement<Panel>{}};
  const dk::Action to_clips = d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::TabPlacement<Panel>{}};
  const dk::Action to_tracks = d::edit::Move<Panel>{Panel::Midi, Panel::Tracks, d::TabPlacement<Panel>{}};
  const dk::Action second[] = {nothing, to_tracks};
  const dk::Action third[] = {to_clips};

  EXPECT_EQ(first_applicable_edit<Panel>(to_clips, second, third, w, kBuiltIn), to_clips);
  EXPECT_EQ(first_applicable_edit<Panel>(nothing, second, third, w, kBuiltIn), to_tracks);
  EXPECT_EQ(first_applicable_edit<Panel>(std::nullopt, {}, third, w, kBuiltIn), to_clips);
  const dk::Action none[] = {nothing};
  EXPECT_EQ(first_applicable_edit<Panel>(nothing, none, none, w, kBuiltIn), std::nullopt);
}

}  // namespace
