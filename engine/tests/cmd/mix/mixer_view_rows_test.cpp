// The row lists of the mixer, query, surround and timeline view families, in catalogue order.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/catalog/command_catalog.hpp"

namespace tessaphon::engine {
namespace {

std::vector<std::string_view> family_row_ids(std::span<const CommandSpec> rows) {
  std::vector<std::string_view> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

TEST(MixerViewRows, FamiliesListTheirRowsInCatalogueOrder) {
  using Ids = std::vector<std::string_view>;
  EXPECT_EQ(family_row_ids(mix_command_list()),
            (Ids{"mix.volume", "mix.pan", "mix.mute", "mix.solo", "mix.solo_safe", "mix.clear_solos",
                 "mix.clear_mutes", "mix.record_arm", "mix.input_monitor", "mix.phase_invert", "mix.trim",
                 "mix.automation_mode", "mix.insert", "mix.insert_remove", "mix.insert_bypass", "mix.insert_param",
                 "mix.insert_params", "mix.insert_move", "mix.send", "mix.send_remove", "mix.send_level",
                 "mix.new_bus", "automation.set_point", "automation.write_range", "automation.clear",
                 "automation.thin", "automation.thin_all", "automation.write_to_current", "automation.write_to_all",
                 "automation.volume_to_clip_gain", "automation.clip_gain_to_volume", "automation.copy_to_send"}));
  EXPECT_EQ(family_row_ids(query_command_list()),
            (Ids{"session.inspect", "track.inspect", "clip.inspect", "engine.commands", "engine.history",
                 "engine.plugins", "engine.parity", "session.format_time"}));
  EXPECT_EQ(family_row_ids(surround_command_list()), (Ids{"mix.surround_pan", "mix.send_surround_pan", "setup.main_format"}));
  EXPECT_EQ(family_row_ids(view_zoom_command_list()),
            (Ids{"view.zoom_in", "view.zoom_out", "view.zoom_by", "view.zoom_set", "view.zoom_preset",
                 "view.zoom_to_selection", "view.zoom_fit", "view.scroll", "view.waveform_zoom", "view.ruler",
                 "view.main_counter", "view.sub_counter", "view.grid", "view.grid_lines", "view.nudge"}));
}

TEST(MixerViewRows, FlagsFollowTheFamilies) {
  for (const auto& row : mix_command_list()) {
    const bool live = row.id == "mix.record_arm" || row.id == "mix.input_monitor";
    EXPECT_TRUE(row.journaled) << row.id;
    EXPECT_EQ(row.undoable, !live) << row.id;
    EXPECT_FALSE(row.view_only) << row.id;
  }
  for (const auto& row : query_command_list()) EXPECT_FALSE(row.journaled || row.undoable || row.view_only) << row.id;
  for (const auto& row : surround_command_list()) EXPECT_TRUE(row.journaled && row.undoable) << row.id;
  for (const auto& row : view_zoom_command_list()) {
    EXPECT_FALSE(row.undoable) << row.id;
    EXPECT_NE(row.view_only, row.journaled) << row.id;  // the zoom rows are view-only, the rest journaled
  }
  const CommandSpec* thin = find_command("automation.thin");
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(menu_item_text(*thin), "Edit > Automation > Thin");
  EXPECT_EQ(thin->shortcut, "Cmd+Alt+T");
}

}  // namespace
}  // namespace tessaphon::engine
