#include "tessaphon/engine/session/default_inputs.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using tssn::ChannelVariant;

const tssn::OutputTarget& input_of(const tssn::Session& s, std::size_t i) { return s.tracks[i].mixer.input; }

TEST(DefaultInputs, NameFollowsTheChannelCount) {
  struct Case {
    tssn::ChannelFormat format;
    const char* input;
  };
  const Case cases[] = {
      {{ChannelVariant::Mono}, "In 1"},          {{ChannelVariant::Stereo}, "In 1-2"},
      {{ChannelVariant::Lcr}, "In 1-3"},         {{ChannelVariant::Lcrs}, "In 1-4"},
      {{ChannelVariant::Surround60}, "In 1-6"},  {{ChannelVariant::Sdds70}, "In 1-7"},
      {{ChannelVariant::Surround71}, "In 1-8"},  {{ChannelVariant::Atmos502}, "In 1-7"},
      {{ChannelVariant::Atmos514}, "In 1-10"},   {{ChannelVariant::Atmos704}, "In 1-11"},
      {{ChannelVariant::Atmos904}, "In 1-13"},   {{ChannelVariant::Atmos916}, "In 1-16"},
      {{ChannelVariant::Ambisonics, 0}, "In 1-4"},  // order 0 counts as first order
      {{ChannelVariant::Ambisonics, 1}, "In 1-4"},
      {{ChannelVariant::Ambisonics, 7}, "In 1-64"},
      {{ChannelVariant::Ambisonics, 9}, "In 1-64"},
  };
  for (const auto& c : cases) EXPECT_EQ(default_input_name(c.format), c.input) << c.input;
}

TEST(DefaultInputs, SessionPassRunsOnce) {
  auto session = tssn::new_session();
  for (std::uint64_t id = 1; id <= 4; ++id) session.tracks.push_back(testing::track(id));
  session.tracks[0].format = {ChannelVariant::Stereo};
  session.tracks[1].kind = tssn::TrackKind::Aux;
  session.tracks[2].mixer.input = tssn::OutputTarget::to_bus(9);
  apply_default_inputs(session);
  EXPECT_EQ(input_of(session, 0), tssn::OutputTarget::to_hardware("In 1-2"));
  EXPECT_EQ(input_of(session, 1), tssn::OutputTarget::none());
  EXPECT_EQ(input_of(session, 2), tssn::OutputTarget::to_bus(9));
  EXPECT_EQ(input_of(session, 3), tssn::OutputTarget::to_hardware("In 1"));
  EXPECT_TRUE(session.edit.flags.contains(kNoneIsNoInput));

  // Marked: a track whose input was taken away keeps having none.
  session.tracks[0].mixer.input = tssn::OutputTarget::none();
  apply_default_inputs(session);
  EXPECT_EQ(input_of(session, 0), tssn::OutputTarget::none());

  auto empty = tssn::new_session();
  apply_default_inputs(empty);
  EXPECT_TRUE(empty.edit.flags.contains(kNoneIsNoInput));
}

TEST(DefaultInputs, SingleTrackIgnoresTheMark) {
  auto session = tssn::new_session();
  session.edit.flags.emplace(kNoneIsNoInput);
  session.tracks.push_back(testing::track(5));
  session.tracks.push_back(testing::track(6, {}, tssn::TrackKind::Midi));
  EXPECT_EQ(assign_default_input(session, 5), 5u);
  EXPECT_EQ(assign_default_input(session, 6), 6u);
  EXPECT_EQ(assign_default_input(session, 42), 42u);
  EXPECT_EQ(input_of(session, 0), tssn::OutputTarget::to_hardware("In 1"));
  EXPECT_EQ(input_of(session, 1), tssn::OutputTarget::none());
  session.tracks[0].mixer.input = tssn::OutputTarget::main();
  assign_default_input(session, 5);
  EXPECT_EQ(input_of(session, 0), tssn::OutputTarget::main());
}

}  // namespace
}  // namespace tessaphon::engine
