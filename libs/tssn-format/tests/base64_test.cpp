#include "tessaphon/tssn/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaphon::tssn {
namespace {

TEST(Base64, PadsTheLastGroupToFourCharacters) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{'M'}, "TQ=="},
      {{'M', 'a'}, "TWE="},
      {{'M', 'a', 'n'}, "TWFu"},
      {{'M', 'a', 'n', 'y'}, "TWFueQ=="},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},  // the two symbols past the letters and digits
      {{0x00, 0x00, 0x00, 0x00}, "AAAAAA=="},
  };
  for (const Case& c : cases) {
    const std::string text = base64_encode(c.bytes);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 4 * ((c.bytes.size() + 2) / 3));
    EXPECT_EQ(base64_decode(text), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace tessaphon::tssn
