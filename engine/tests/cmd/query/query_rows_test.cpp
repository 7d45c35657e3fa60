#include "tessaphon/engine/cmd/query/query_rows.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/session/flag_texts.hpp"

namespace tessaphon::engine {
namespace {

TEST(QueryRows, StripSilenceRanges) {
  const std::vector<KeptRanges> kept = {{3, {{0, 100}, {200, 250}}}, {5, {}}};
  EXPECT_EQ(json_text(strip_silence_rows(kept)), R"([{"ranges":[[0,100],[200,250]],"track":3},{"ranges":[],"track":5}])");
}

TEST(QueryRows, MidiOffsetsOfMidiAndInstrumentTracks) {
  auto session = tssn::new_session();
  EXPECT_EQ(json_text(midi_offset_rows(session)), "[]");
  session.tracks = {testing::track(1, {}, tssn::TrackKind::Midi), testing::track(2),
                    testing::track(3, {}, tssn::TrackKind::Instrument), testing::track(4, {}, tssn::TrackKind::Midi)};
  session.edit.values = {{"midi.offset.1", 12.5},
                         {"midi.offset.3", std::numeric_limits<double>::infinity()},
                         {"midi.offset.2", 7.0}};
  EXPECT_EQ(json_text(midi_offset_rows(session)),
            R"([{"name":"Track 1","offset":12.5,"track":1},{"name":"Track 3","offset":0.0,"track":3},)"
            R"({"name":"Track 4","offset":0.0,"track":4}])");
}

TEST(QueryRows, DiskAllocationFallsBackToTheDefaultFolder) {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1), testing::track(2), testing::track(3, {}, tssn::TrackKind::Aux)};
  EXPECT_EQ(default_record_folder(session.edit), "Audio Files");
  flag_text_set(session.edit, "disk.track.2", "  /mnt/fast  ");
  flag_text_set(session.edit, "disk.track.12", "/elsewhere");
  EXPECT_EQ(json_text(disk_allocation_rows(session, default_record_folder(session.edit))),
            R"([{"name":"Track 1","path":"Audio Files","track":1},{"name":"Track 2","path":"/mnt/fast","track":2}])");
  flag_text_set(session.edit, "disk.root", "/rec");
  EXPECT_EQ(default_record_folder(session.edit), "/rec");
}

TEST(QueryRows, FlagTexts) {
  tssn::EditState edit;
  edit.flags = {"score.title=Old", "score.title=Older", "score.titles", "snap"};
  EXPECT_EQ(flag_text_get(edit, "score.title"), "Old");
  flag_text_set(edit, "score.title", std::string(250, 'x'));
  EXPECT_EQ(flag_text_get(edit, "score.title"), std::string(200, 'x'));
  flag_text_set(edit, "score.title", "   ");
  EXPECT_EQ(flag_text_get(edit, "score.title"), std::nullopt);
  EXPECT_EQ(edit.flags, (std::set<std::string, std::less<>>{"score.titles", "snap"}));
}

}  // namespace
}  // namespace tessaphon::engine
