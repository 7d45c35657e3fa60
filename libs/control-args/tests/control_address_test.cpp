#include <gtest/gtest.h>

#include "tessaphon/control_args/control_address.hpp"

namespace {

using namespace tessaphon::control_args;

TEST(ControlAddress, ReadsPortsAndHostPorts) {
  struct Case {
    const char* text;
    std::optional<std::string> host;
    std::uint16_t port;
    const char* text_form;
  };
  const Case cases[] = {
      {"0", {}, 0, "127.0.0.1:0"},
      {"8080", {}, 8080, "127.0.0.1:8080"},
      {"+8080", {}, 8080, "127.0.0.1:8080"},
      {" \t8080\n", {}, 8080, "127.0.0.1:8080"},
      {"\xe3\x80\x80"
       "8080\xc2\xa0",
       {},
       8080,
       "127.0.0.1:8080"},  // Unicode white space trimmed too
      {"65535", {}, 65535, "127.0.0.1:65535"},
      {"000000000000000080", {}, 80, "127.0.0.1:80"},
      {"127.0.0.1:8080", "127.0.0.1", 8080, "127.0.0.1:8080"},
      {"localhost:08080", "localhost", 8080, "localhost:8080"},
      {" localhost:+1 ", "localhost", 1, "localhost:1"},
      // Syntax only: the loopback rule refuses these later.
      {"[::1]:8080", "[::1]", 8080, "[::1]:8080"},
      {"LOCALHOST:80", "LOCALHOST", 80, "LOCALHOST:80"},
      {"192.0.2.7:9", "192.0.2.7", 9, "192.0.2.7:9"},
  };
  for (const Case& c : cases) {
    const auto address = parse_control_address(c.text);
    ASSERT_TRUE(address.has_value()) << c.text;
    EXPECT_EQ(*address, (ControlAddress{c.host, c.port})) << c.text;
    EXPECT_EQ(to_string(*address), c.text_form) << c.text;
  }
}

TEST(ControlAddress, RefusesEverythingElse) {
  const char* const cases[] = {
      "65536",
      "99999999999999999999",
      "-1",
      "+",
      "-",
      "++80",
      "",
      "   ",
      ":8080",
      "8080:",
      "::1:8080",
      "8 080",
      "80a",
      "0x50",
      "localhost:",
      "[::1",
      "\xff"
      "80",
  };
  for (const char* text : cases) {
    const auto address = parse_control_address(text);
    ASSERT_FALSE(address.has_value()) << text;
    EXPECT_EQ(address.error().message(), "expected a port, 0-65535, or host:port");
    EXPECT_EQ(address.error().debug_name(), "NotATarget");
  }
}

}  // namespace
