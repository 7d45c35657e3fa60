#include <gtest/gtest.h>

#include "session_fixture.hpp"
#include "tessaphon/mix/processing_order.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;
using tssn::OutputTarget;
using tssn::TrackKind;

tssn::Track aux(std::uint64_t id, std::optional<std::uint64_t> in, std::optional<std::uint64_t> out) {
  auto t = track_of(id, TrackKind::Aux, stereo());
  if (in) t.mixer.input = OutputTarget::to_bus(*in);
  t.mixer.output = out ? OutputTarget::to_bus(*out) : OutputTarget::main();
  return t;
}

TEST(ProcessingOrder, BusesFillBeforeTheirReaders) {
  auto s = tssn::new_session();
  s.tracks.push_back(aux(1, 10, std::nullopt));      // reads bus 10
  s.tracks.push_back(track_of(2, TrackKind::Audio, stereo()));
  s.tracks.push_back(aux(3, std::nullopt, 10));      // writes bus 10
  s.tracks.push_back(track_of(4, TrackKind::Master, stereo()));
  EXPECT_EQ(track_processing_order(s), (std::vector<std::uint64_t>{1, 3, 2, 0}));
}

TEST(ProcessingOrder, LoopsFallBackToBoundedLevels) {
  auto s = tssn::new_session();
  s.tracks.push_back(aux(1, 20, 10));
  s.tracks.push_back(aux(2, 10, 20));
  s.tracks.push_back(aux(3, std::nullopt, std::nullopt));  // out of the loop's reach
  s.tracks.push_back(aux(4, 10, std::nullopt));             // fed from the loop
  s.tracks[0].mixer.sends[0] = tssn::SendSlot{OutputTarget::to_bus(10), 0, 0, false, false, true, {}};
  EXPECT_EQ(track_processing_order(s), (std::vector<std::uint64_t>{2, 0, 1, 3}));
}

TEST(StructureFingerprint, ChangesWithStructureOnly) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 10, 1.0f);
  s.tracks.push_back(audio_track(1, mono(), 1, 1, 10));
  s.tracks[0].mixer.output = OutputTarget::to_hardware("Out 1");
  const auto base = structure_fingerprint(s);
  struct Case {
    const char* what;
    void (*edit)(tssn::Session&);
    bool changes;
  };
  const Case cases[] = {
      {"fader", [](tssn::Session& x) { x.tracks[0].mixer.volume_db = -10; }, false},
      {"pan", [](tssn::Session& x) { x.tracks[0].mixer.pan = {0.3f}; }, false},
      {"clip", [](tssn::Session& x) { x.tracks[0].playlists[0].clips[0].gain_db = 3; }, false},
      {"automation", [](tssn::Session& x) { x.tracks[0].automation.push_back({}); }, false},
      {"mono main is stereo", [](tssn::Session& x) { x.outputs[0].format = mono(); }, false},
      {"hardware port", [](tssn::Session& x) { x.tracks[0].mixer.output.hardware = "Out 2"; }, true},
      {"extra insert slot", [](tssn::Session& x) { x.tracks[0].mixer.inserts.emplace_back(); }, true},
      {"insert id", [](tssn::Session& x) { x.tracks[0].mixer.inserts[3] = tssn::Insert{"gain"}; }, true},
      {"send target", [](tssn::Session& x) {
         x.tracks[0].mixer.sends[1] = tssn::SendSlot{OutputTarget::to_bus(4), 0, 0, false, false, true, {}};
       }, true},
      {"format", [](tssn::Session& x) { x.tracks[0].format = stereo(); }, true},
      {"bus", [](tssn::Session& x) { x.busses.push_back({3, "B", stereo()}); }, true},
  };
  for (const auto& c : cases) {
    auto copy = s;
    c.edit(copy);
    EXPECT_EQ(structure_fingerprint(copy) != base, c.changes) << c.what;
  }
}

TEST(SoloRule, SilencesOthersButKeepsFeedsSafeAndVcaSlaves) {
  auto s = tssn::new_session();
  s.busses.push_back({10, "B", stereo()});
  auto b = track_of(1, TrackKind::Audio, stereo());
  b.mixer.solo = true;
  b.mixer.output = OutputTarget::to_bus(10);
  s.tracks.push_back(b);
  s.tracks.push_back(track_of(2, TrackKind::Audio, stereo()));           // C
  s.tracks.push_back(aux(3, 10, std::nullopt));                          // fed by B
  auto safe = track_of(4, TrackKind::Audio, stereo());
  safe.mixer.solo_safe = true;
  s.tracks.push_back(safe);
  auto vca = track_of(5, TrackKind::Vca, stereo());
  vca.mixer.solo = true;
  s.tracks.push_back(vca);
  auto slave = track_of(6, TrackKind::Audio, stereo());
  slave.mixer.vca = 5;
  s.tracks.push_back(slave);
  const bool any = any_track_soloed(s);
  ASSERT_TRUE(any);
  EXPECT_FALSE(silenced_by_solo(s, s.tracks[0], any));
  EXPECT_TRUE(silenced_by_solo(s, s.tracks[1], any));
  EXPECT_FALSE(silenced_by_solo(s, s.tracks[2], any));
  EXPECT_FALSE(silenced_by_solo(s, s.tracks[3], any));
  EXPECT_FALSE(silenced_by_solo(s, s.tracks[5], any));
  EXPECT_FALSE(silenced_by_solo(s, s.tracks[1], false));
  s.tracks[0].inactive = true;  // an inactive feeder keeps nobody audible
  EXPECT_TRUE(silenced_by_solo(s, s.tracks[2], any));
}

}  // namespace
}  // namespace tessaphon::mix
