#include "tessaphon/desktop_ui/mixer_param_keys.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaphon::desktop_ui;

TEST(MixerParamKeys, FadersFirstThenSendsByLetter) {
  const FaderChange faders[] = {{7, -3.0F}, {2, 0.0F}};
  const SendChange sends[] = {{7, 2, -12.0F}, {4, 9, -6.0F}};
  std::vector<MixerParamValue> out{{"pan", 1, 0.5F}};
  mixer_param_keys(faders, sends, out);
  EXPECT_EQ(out, (std::vector<MixerParamValue>{{"pan", 1, 0.5F},
                                                {"volume", 7, -3.0F},
                                                {"volume", 2, 0.0F},
                                                {"send_c_level", 7, -12.0F},
                                                {"send_j_level", 4, -6.0F}}));
}

}  // namespace
