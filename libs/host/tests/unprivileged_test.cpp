#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include <fmt/format.h>

// File modes do not bind root, which CI runs as. The cases of the Unprivileged suite are
// therefore run once more in a child of this test binary under a dropped identity.
TEST(PermissionCases, RunUnderADroppedIdentity) {
  if (::geteuid() != 0) GTEST_SKIP() << "already unprivileged: the cases ran directly";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  const std::string command = fmt::format(
      "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups '{}' "
      "--gtest_filter='Unprivileged.*' 2>&1",
      self);
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
  EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << output;
}
