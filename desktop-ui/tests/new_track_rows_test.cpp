#include "tessaphon/desktop_ui/new_track_rows.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace tessaphon::desktop_ui;
using nlohmann::json;

TEST(NewTrackRows, DefaultRowAndKindTables) {
  EXPECT_EQ(new_track_row_default(), (NewTrackRow{"Mono", "audio", "samples", "Audio", 0, 1}));
  const char* ids[] = {"audio", "aux", "master", "midi", "instrument", "vca", "folder", "video"};
  const char* labels[] = {"Audio Track",      "Aux Input",  "Master Fader",         "MIDI Track",
                          "Instrument Track", "VCA Master", "Routing Folder Track", "Video Track"};
  const char* shorts[] = {"Audio", "Aux", "Master", "MIDI", "Inst", "VCA", "Folder", "Video"};
  for (std::uint8_t k = 0; k < kNewTrackKindCount; ++k) {
    EXPECT_EQ(new_track_kind_id(k), ids[k]);
    EXPECT_EQ(new_track_kind_label(k), labels[k]);
    EXPECT_EQ(new_track_kind_short_label(k), shorts[k]);
    EXPECT_EQ(tr_ui_text(labels[k]), labels[k]);
  }
}

TEST(NewTrackRows, ADefaultNameFollowsTheKindATypedOneStays) {
  struct Case {
    const char* what;
    std::string kind, name;
    std::uint8_t to;
    std::string want_kind, want_name;
  };
  const Case cases[] = {
      {"default row to MIDI", "audio", "Audio", 3, "midi", "MIDI"},
      {"and back", "midi", "MIDI", 0, "audio", "Audio"},
      {"to instrument", "audio", "Audio", 4, "instrument", "Inst"},
      {"a typed name stays", "audio", "Drums", 6, "folder", "Drums"},
      {"another kind's label is a typed name", "audio", "Aux", 6, "folder", "Aux"},
      {"the kind is parsed loosely", "AUDIO", "Audio", 1, "aux", "Aux"},
      {"by its label too", "MIDI Track", "MIDI", 5, "vca", "VCA"},
      {"the name is compared exactly", "audio", "audio", 1, "aux", "audio"},
      {"the same kind rewrites the id", "Audio Track", "Audio", 0, "audio", "Audio"},
      {"no kind: the name stays", "", "Audio", 2, "master", "Audio"},
  };
  for (const Case& c : cases) {
    std::string kind = c.kind, name = c.name;
    set_new_track_row_kind(kind, name, c.to);
    EXPECT_EQ(kind, c.want_kind) << c.what;
    EXPECT_EQ(name, c.want_name) << c.what;
  }
}

TEST(NewTrackRows, RowObjectsOfTrackNew) {
  const auto row = [](std::string kind) {
    NewTrackRow r;
    r.kind = std::move(kind);
    r.name = "Take";
    r.count = 3;
    r.row_id = 99;
    r.format = "Stereo";
    r.timebase = "ticks";
    return r;
  };
  struct Case {
    const char* kind;
    const char* want;
  };
  const Case cases[] = {
      {"video", R"({"count":3,"kind":"video","name":"Take"})"},
      {"midi", R"({"count":3,"kind":"midi","name":"Take","timebase":"ticks"})"},
      {"MIDI Track", R"({"count":3,"kind":"MIDI Track","name":"Take","timebase":"ticks"})"},
      {"vca", R"({"count":3,"kind":"vca","name":"Take","timebase":"ticks"})"},
      {"instrument", R"({"count":3,"format":"Stereo","kind":"instrument","name":"Take","timebase":"ticks"})"},
      {"kazoo", R"({"count":3,"format":"Stereo","kind":"kazoo","name":"Take","timebase":"ticks"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(new_track_row_to_json(row(c.kind)).dump(), c.want) << c.kind;
}

}  // namespace
