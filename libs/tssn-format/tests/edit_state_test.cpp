#include "tessaphon/tssn/edit_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tessaphon/tssn/auto_names.hpp"
#include "tessaphon/tssn/document.hpp"

using namespace tessaphon::tssn;
namespace tt = tessaphon::time;

namespace {

// The reader's message alone, or "ok".
template <class T>
std::string message_of(std::string_view text) {
  const auto r = from_json_text<T>(text);
  return r ? "ok" : r.error().message;
}

// The 45 keys of an edit state with compact values, in declaration order.
std::vector<std::pair<std::string, std::string>> edit_keys() {
  return {
      {"tool", R"("Grabber")"},
      {"edit_mode", R"("Grid")"},
      {"selection", R"({"start": 5, "end": 9})"},
      {"selected_tracks", "[3, 3]"},
      {"selected_clips", "[7]"},
      {"selected_sources", "[8]"},
      {"playhead", "-48"},
      {"grid", R"({"Timecode": "Frame"})"},
      {"nudge", R"({"Samples": 10})"},
      {"grid_follow_main", "true"},
      {"nudge_follow_main", "true"},
      {"grid_clips_markers", "true"},
      {"grid_lines", "false"},
      {"main_counter", R"("Timecode")"},
      {"sub_counter", R"({"BarsBeats": null})"},
      {"zoom",
       R"({"samples_per_px": 512, "scroll": -480, "waveform_zoom": 2, "presets": [1, 2, 3, 4, 5]})"},
      {"zoom_toggle",
       R"({"samples_per_px": 4096, "scroll": 3, "heights": [[1, "Large"], [2, {"Custom": 77}]]})"},
      {"rulers", R"(["samples", "key"])"},
      {"link_timeline_edit", "false"},
      {"link_track_edit", "true"},
      {"insertion_follows_playback", "true"},
      {"loop_playback", "true"},
      {"pre_post_roll", "true"},
      {"pre_roll", "1000"},
      {"post_roll", "-2"},
      {"tab_to_transient", "true"},
      {"automation_follows_edit", "false"},
      {"markers_follow_edit", "true"},
      {"layered_editing", "true"},
      {"mirrored_midi", "true"},
      {"click", "true"},
      {"countoff", "true"},
      {"countoff_bars", "4"},
      {"midi_merge", "true"},
      {"record_mode", R"("destructive")"},
      {"loop_record", "true"},
      {"quickpunch", "true"},
      {"scrolling", R"("center")"},
      {"solo_mode", R"("afl+xor")"},
      {"pre_fader_metering", "true"},
      {"delay_compensation", "false"},
      {"keyboard_focus", R"("none")"},
      {"timeline_selection", R"({"start": 1, "end": 2})"},
      {"flags", R"(["b", "a", "b"])"},
      {"values", R"({"x": 1, "feet_frames.start": -3.5, "x": 2})"},
  };
}

// An edit state object without the keys in `omit`, followed by the members in `extra`.
std::string edit_object(const std::vector<std::string>& omit = {}, const std::string& extra = "") {
  std::string text = "{";
  for (const auto& [key, value] : edit_keys()) {
    if (std::find(omit.begin(), omit.end(), key) != omit.end()) continue;
    if (text.size() > 1) text += ", ";
    text += "\"" + key + "\": " + value;
  }
  return text + extra + "}";
}

// The array form holding the first `count` values (values past the 45th repeat `true`).
std::string edit_array(std::size_t count) {
  const auto keys = edit_keys();
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += i < keys.size() ? keys[i].second : "true";
  }
  return text + "]";
}

}  // namespace

TEST(EditState, ReadsEveryKeyAndWritesItBackUnchanged) {
  const auto read = from_json_text<EditState>(edit_object());
  ASSERT_TRUE(read) << read.error().display();
  const EditState& s = *read;
  EXPECT_EQ(s.tool, Tool::Grabber);
  EXPECT_EQ(s.selected_tracks, (std::vector<std::uint64_t>{3, 3}));
  EXPECT_EQ(s.grid, tt::GridValue{tt::GridTimecode{tt::TimecodeStep::Frame}});
  EXPECT_EQ(s.sub_counter, tt::TimeFormat::BarsBeats);
  EXPECT_EQ(s.zoom, (ZoomState{512.0, -480, 2.0f, {1, 2, 3, 4, 5}}));
  ASSERT_TRUE(s.zoom_toggle);
  EXPECT_EQ(s.zoom_toggle->heights[1].second, (TrackHeight{TrackHeight::Kind::Custom, 77}));
  EXPECT_EQ(s.flags, (std::set<std::string, std::less<>>{"a", "b"}));
  EXPECT_EQ(s.values.at("x"), 2.0);  // the later of two equal names
  EXPECT_EQ(s.solo_mode, "afl+xor");

  const std::string text = to_json_text(s);
  const auto again = from_json_text<EditState>(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, s);
  EXPECT_EQ(to_json_text(*again), text);
  EXPECT_EQ(*from_json_text<EditState>(edit_array(45)), s);  // the array form reads the same
  EXPECT_EQ(*from_json_text<EditState>(to_json_text(default_edit_state())), default_edit_state());
}

TEST(EditState, AbsentKeysTakeTheReadersSubstitutesNotANewSessionsState) {
  const auto read = from_json_text<EditState>(edit_object(
      {"selected_clips", "selected_sources", "grid_follow_main", "nudge_follow_main",
       "grid_clips_markers", "grid_lines", "sub_counter", "zoom_toggle", "flags", "values"}));
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_TRUE(read->selected_clips.empty());
  EXPECT_FALSE(read->grid_clips_markers);
  EXPECT_TRUE(read->grid_lines);
  EXPECT_FALSE(read->sub_counter);
  EXPECT_FALSE(read->zoom_toggle);
  EXPECT_TRUE(read->values.empty());
  EXPECT_FALSE(has_flag(*read, "waveform.peak"));
  EXPECT_TRUE(has_flag(default_edit_state(), "waveform.peak"));
}

TEST(EditState, Refusals) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {edit_object({"tool", "playhead"}), "missing field `tool`"},
      {edit_object({"playhead", "rulers"}), "missing field `playhead`"},
      {edit_object({"selected_tracks"}), "missing field `selected_tracks`"},
      {edit_object({}, R"(, "extra": {"deep": [[{"a": null}]]})"), "ok"},
      {edit_object({}, R"(, "click": false)"), "duplicate field `click`"},
      {edit_object({"edit_mode"}, R"(, "edit_mode": "slip")"),
       "unknown variant `slip`, expected one of `Shuffle`, `Slip`, `Spot`, `Grid`, `GridRelative`"},
      {edit_object({"tool"}, R"(, "tool": "selector")"),
       "unknown variant `selector`, expected one of `Zoom`, `Trim`, `Selector`, `Grabber`, "
       "`Scrubber`, `Pencil`, `Smart`"},
      {edit_object({"tool"}, R"(, "tool": {"Selector": null})"), "ok"},
      {edit_object({"main_counter"}, R"(, "main_counter": null)"), "expected value"},
      {edit_object({"sub_counter"}, R"(, "sub_counter": "Frames")"),
       "unknown variant `Frames`, expected one of `BarsBeats`, `MinSecs`, `Timecode`, "
       "`FeetFrames`, `Samples`"},
      {edit_object({"countoff_bars"}, R"(, "countoff_bars": 2.0)"),
       "invalid type: floating point `2.0`, expected u32"},
      {edit_object({"countoff_bars"}, R"(, "countoff_bars": -1)"),
       "invalid value: integer `-1`, expected u32"},
      {edit_object({"values"}, R"(, "values": [])"), "invalid type: sequence, expected a map"},
      {R"("Smart")", "invalid type: string \"Smart\", expected struct EditState"},
      // The array form: positions 4, 5 and 9 to 12 take their substitutes, the rest are needed.
      {edit_array(43), "ok"},
      {edit_array(42), "invalid length 42, expected struct EditState with 45 elements"},
      {edit_array(4), "invalid length 6, expected struct EditState with 45 elements"},
      {edit_array(10), "invalid length 13, expected struct EditState with 45 elements"},
      {edit_array(14), "invalid length 14, expected struct EditState with 45 elements"},
      {edit_array(46), "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of<EditState>(c.text), c.message) << c.text;

  std::string nulls = edit_array(43);
  nulls.replace(nulls.find(R"({"BarsBeats": null})"), 19, "null");
  const auto read = from_json_text<EditState>(nulls);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_FALSE(read->sub_counter);
  EXPECT_TRUE(read->flags.empty());
}

TEST(EditState, ToolAndEditModeWords) {
  struct Case {
    std::string_view text;
    std::optional<EditMode> mode;
  };
  const Case modes[] = {
      {"GRID", EditMode::Grid},
      {"Absolute_Grid", EditMode::Grid},
      {"grid_relative", EditMode::GridRelative},
      {"REL_GRID", EditMode::GridRelative},
      {"Shuffle", EditMode::Shuffle},
      {"", std::nullopt},
      {" slip", std::nullopt},
      {"relative", std::nullopt},
  };
  for (const auto& c : modes) EXPECT_EQ(parse_edit_mode(c.text), c.mode) << c.text;

  struct ToolCase {
    std::string_view text;
    std::optional<Tool> tool;
  };
  const ToolCase tools[] = {
      {"SMART", Tool::Smart},   {"Smart", Tool::Smart},   {"grabber", Tool::Grabber},
      {" smart", std::nullopt}, {"smarts", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : tools) EXPECT_EQ(parse_tool(c.text), c.tool) << c.text;

  const EditState s = default_edit_state();
  EXPECT_TRUE(has_flag(s, "view.clip.name"));
  EXPECT_FALSE(has_flag(s, "view.clip"));
  EXPECT_FALSE(has_flag(s, "view.clip.name "));
}

TEST(EditState, ZoomToggleRestoresZoomScrollAndHeights) {
  EditState s = default_edit_state();
  TrackList tracks(2);
  tracks[0].id = 4;
  tracks[1].id = 9;
  s.zoom.samples_per_px = 0.1;
  s.zoom.scroll = -50;
  zoom_toggle_on(s, {{9, TrackHeight{TrackHeight::Kind::Jumbo, 0}},
                     {77, TrackHeight{TrackHeight::Kind::Mini, 0}}});
  ASSERT_TRUE(s.zoom_toggle);
  s.zoom.samples_per_px = 8.0;
  s.zoom.scroll = 100;
  tracks[1].height = TrackHeight{TrackHeight::Kind::Micro, 0};

  zoom_toggle_off(s, tracks);
  EXPECT_FALSE(s.zoom_toggle);
  EXPECT_EQ(s.zoom.samples_per_px, 0.25);  // held within 0.25 ... 1000000
  EXPECT_EQ(s.zoom.scroll, 0);             // held within 0 ... 2^40
  EXPECT_EQ(tracks[1].height.kind, TrackHeight::Kind::Jumbo);
  EXPECT_EQ(tracks[0].height, Track{}.height);
}

TEST(ZoomRecords, Reading) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case zooms[] = {
      {R"({"samples_per_px": 1024, "scroll": 0, "waveform_zoom": 1, "presets": [64, 256, 1024, 4096, 16384]})",
       "ok"},
      {R"({"samples_per_px": 1, "scroll": 0, "waveform_zoom": 1, "presets": [1, 2, 3, 4]})",
       "invalid length 4, expected an array of length 5"},
      {R"({"samples_per_px": 1, "scroll": 0, "waveform_zoom": 1, "presets": [1, 2, 3, 4, 5, 6]})",
       "trailing characters"},
      {R"({"samples_per_px": 1, "scroll": 0, "presets": [1, 2, 3, 4, 5]})",
       "missing field `waveform_zoom`"},
      {R"({"samples_per_px": 1, "scroll": 10.5, "waveform_zoom": 1, "presets": [1, 2, 3, 4, 5]})",
       "invalid type: floating point `10.5`, expected i64"},
      {R"([1024, 0, 1.0, [64, 256, 1024, 4096, 16384]])", "ok"},
      {"[1024, 0]", "invalid length 2, expected struct ZoomState with 4 elements"},
  };
  for (const auto& c : zooms) EXPECT_EQ(message_of<ZoomState>(c.text), c.message) << c.text;

  const Case toggles[] = {
      {R"({"samples_per_px": 2, "scroll": 0, "heights": [], "presets": 1, "waveform_zoom": 3})",
       "ok"},
      {R"({"samples_per_px": 2, "scroll": 0})", "missing field `heights`"},
      {R"({"samples_per_px": 2, "scroll": 0, "heights": [{"a": 1}]})",
       "invalid type: map, expected a tuple of size 2"},
      {R"({"samples_per_px": 2, "scroll": 0, "heights": [[1, "Fit", 3]]})", "trailing characters"},
      {R"({"samples_per_px": 2, "scroll": 0, "heights": [[3.0, "Fit"]]})",
       "invalid type: floating point `3.0`, expected u64"},
  };
  for (const auto& c : toggles) EXPECT_EQ(message_of<ZoomToggle>(c.text), c.message) << c.text;

  const ZoomToggle empty{2.0, 5, {}};
  EXPECT_EQ(to_json_text(empty),
            "{\n  \"samples_per_px\": 2.0,\n  \"scroll\": 5,\n  \"heights\": []\n}");
  EXPECT_EQ(from_json_text<ZoomToggle>(to_json_text(empty)).value(), empty);
}

TEST(AutoNameRecord, Reading) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"name": "Vox", "number": 3, "zeros": 2, "suffix": ""})", "ok"},
      {R"(["Vox", 3, 2, ""])", "ok"},
      {R"(["Vox", 3, 2])", "invalid length 3, expected struct AutoName with 5 elements"},
      {R"({"name": "Vox", "number": 3, "zeros": 2})", "missing field `suffix`"},
      {R"({"name": "Vox", "zeros": 2})", "missing field `number`"},
      {R"({"name": "Vox", "number": -1, "zeros": 2, "suffix": ""})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"name": "Vox", "number": 1, "zeros": 2.0, "suffix": ""})",
       "invalid type: floating point `2.0`, expected usize"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of<AutoName>(c.text), c.message) << c.text;
  EXPECT_EQ(from_json_text<AutoName>(R"(["Vox", 3, 2, ""])").value(),
            (AutoName{"Vox", 3, 2, "", 0}));
}
