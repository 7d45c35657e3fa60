#include <gtest/gtest.h>

#include <thread>

#include "tessaphon/base/audio_thread.hpp"

namespace tessaphon::base {
namespace {

TEST(AudioThread, MarkIsPerThread) {
  EXPECT_FALSE(is_audio_thread());
  set_audio_thread(true);
  EXPECT_TRUE(is_audio_thread());
  bool other = true;
  std::thread([&] { other = is_audio_thread(); }).join();
  EXPECT_FALSE(other);
  set_audio_thread(false);
}

TEST(AudioThread, FlagIsTheSameMark) {
  audio_thread_flag() = true;
  EXPECT_TRUE(is_audio_thread());
  set_audio_thread(false);
  EXPECT_FALSE(audio_thread_flag());
}

}  // namespace
}  // namespace tessaphon::base
