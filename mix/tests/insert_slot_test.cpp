#include <gtest/gtest.h>

#include <bit>

#include "session_fixture.hpp"
#include "tessaphon/mix/insert_slot.hpp"
#include "tessaphon/mix/plugin_instantiation.hpp"
#include "test_plugins.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;

TEST(PluginInstantiation, HostedIdsTable) {
  struct Case {
    const char* id;
    bool hosted;
  };
  for (const Case c : {Case{"clap:", true}, Case{"clap", false}, Case{"vst3x", false}, Case{"au:", true},
                       Case{"au", false}, Case{"vst3:0123", true}, Case{"eq_7band", false}}) {
    EXPECT_EQ(is_hosted_plugin_id(c.id), c.hosted) << c.id;
  }
  EXPECT_TRUE(instantiate_plugin("eq_7band", std::nullopt, 512, 44100.0f, 2, false).has_value());
  EXPECT_FALSE(instantiate_plugin("clap:nobody", std::nullopt, 512, 44100.0f, 2, false).has_value());
  EXPECT_FALSE(instantiate_plugin("no such plugin", std::nullopt, 512, 44100.0f, 2, true).has_value());
}

TEST(PluginInstantiation, SlotListingHasEveryPluginWithItsWidth) {
  auto s = tssn::new_session();
  s.outputs[0].format = mono();
  auto inst = track_of(1, tssn::TrackKind::Instrument, mono());
  inst.instrument = hosted("clap:synth");
  inst.mixer.inserts[1] = hosted("vst3:0123456789abcdef0123456789abcdef");
  inst.mixer.inserts[2] = tssn::Insert{"gain"};
  s.tracks.push_back(inst);
  auto surround = track_of(2, tssn::TrackKind::Audio, {tssn::ChannelVariant::Surround51, 0});
  surround.instrument = hosted("au:aumu:abcd:efgh");
  s.tracks.push_back(surround);
  auto master = track_of(3, tssn::TrackKind::Master, stereo());
  master.mixer.inserts[0] = hosted("clap:limiter");
  s.tracks.push_back(master);
  const auto requests = list_plugin_slots(s);
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].slot, 1);
  EXPECT_EQ(requests[0].channels, 2u);  // an instrument track is at least stereo
  EXPECT_EQ(requests[1].slot, 2);
  EXPECT_EQ(requests[1].plugin_id, "gain");
  EXPECT_EQ(requests[2].slot, kInstrumentSlot);
  EXPECT_EQ(requests[2].channels, 2u);
  EXPECT_EQ(requests[3].channels, 6u);
  EXPECT_EQ(requests[4].channels, 2u);  // a mono main output counts two
}

TEST(InsertSlot, PreparedInstancesMustMatchIdAndWidth) {
  PreparedMap prepared;
  HandBack back;
  InstanceContext context{512, &prepared, &back, 48000.0f, true, false};
  prepared[{1, 0}] = PreparedInstance{"clap:x", std::make_unique<GainPlugin>(), 2};
  auto slot = build_insert_slot(context, 1, 0, hosted("clap:x"), 6);
  EXPECT_FALSE(slot.present());
  EXPECT_EQ(back.size(), 1u);
  EXPECT_TRUE(prepared.empty());
  prepared[{1, 0}] = PreparedInstance{"clap:x", std::make_unique<GainPlugin>(), 6};
  slot = build_insert_slot(context, 1, 0, hosted("clap:x"), 6);
  EXPECT_TRUE(slot.present());
  EXPECT_FALSE(build_insert_slot(context, 1, 1, hosted("clap:missing"), 6).present());
  retire_insert_slot(back, slot);
  EXPECT_EQ(back.size(), 2u);
}

TEST(InsertSlot, ParametersAreSentOnlyWhenTheyChange) {
  auto log = std::make_shared<CallLog>();
  InsertSlot slot;
  slot.instance = std::make_unique<RecorderPlugin>(log);
  auto track = track_of(1, tssn::TrackKind::Audio, stereo());
  tssn::Insert ins = hosted("clap:r");
  ins.params = {{"a", 1.0f}, {"b", 2.0f}, {"nan", std::bit_cast<float>(0x7FC00000u)}};
  push_insert_params(slot, ins, track, 0, 0);
  EXPECT_EQ(log->calls.size(), 2u);  // the fresh-list NaN pattern is never sent
  push_insert_params(slot, ins, track, 0, 512);
  EXPECT_EQ(log->calls.size(), 2u);
  ins.params["b"] = 3.0f;
  push_insert_params(slot, ins, track, 0, 1024);
  ASSERT_EQ(log->calls.size(), 3u);
  EXPECT_EQ(log->calls.back(), "set b 3.000000");
  // Two lanes for one parameter: the first in the track's list decides, even without points.
  track.automation.push_back({tssn::AutoParam{tssn::AutoParam::Kind::Plugin, 0, "a"}, {}, true});
  track.automation.push_back({tssn::AutoParam{tssn::AutoParam::Kind::Plugin, 0, "a"}, {{0, 9.0f}}, true});
  track.automation.push_back({tssn::AutoParam{tssn::AutoParam::Kind::Plugin, 0, "b"}, {{0, 7.0f}}, true});
  push_insert_params(slot, ins, track, 0, 2048);
  ASSERT_EQ(log->calls.size(), 4u);
  EXPECT_EQ(log->calls.back(), "set b 7.000000");
  track.mixer.automation_mode = tssn::AutomationMode::Off;
  push_insert_params(slot, ins, track, 0, 4096);
  EXPECT_EQ(log->calls.back(), "set b 3.000000");
}

}  // namespace
}  // namespace tessaphon::mix
