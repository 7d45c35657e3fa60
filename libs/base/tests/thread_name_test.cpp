#include "tessaphon/base/thread_name.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

using namespace tessaphon::base;

namespace {

std::string kernel_name() {
  char buf[32] = {};
  pthread_getname_np(pthread_self(), buf, sizeof buf);
  return buf;
}

}  // namespace

TEST(ThreadName, UnnamedThreadsAreMainOrUnknown) {
  EXPECT_EQ(current_thread_name(), "main");
  std::string seen;
  std::thread([&] { seen = current_thread_name(); }).join();
  EXPECT_EQ(seen, "?");
}

TEST(ThreadName, KeepsTheFullNameAndGivesTheKernelAtMost15Bytes) {
  struct Case {
    std::string name;
    std::string kernel;
    const char* why;
  };
  const Case cases[] = {
      {"tessaphon-clock", "tessaphon-clock", "exactly 15 bytes"},
      {"tessaphon-control-conn", "tessaphon-contr", "cut to 15 bytes"},
      {"tessaphon-m\xC3\xA9t\xC3\xA9o", "tessaphon-m\xC3\xA9t", "cut before a split character"},
  };
  for (const auto& c : cases) {
    std::string full, kernel;
    std::thread([&] {
      set_current_thread_name(c.name);
      full = current_thread_name();
      kernel = kernel_name();
    }).join();
    EXPECT_EQ(full, c.name) << c.why;
    EXPECT_EQ(kernel, c.kernel) << c.why;
  }
}
