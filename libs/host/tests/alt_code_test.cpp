#include "tessaphon/host/alt_code.hpp"

#include <gtest/gtest.h>

using tessaphon::host::alt_code_character;

TEST(AltCode, ReadsDigitsByCodePageOrCodePoint) {
  struct Case {
    const char* digits;
    std::uint16_t ansi;
    std::uint16_t oem;
    std::optional<char32_t> result;
  };
  const std::optional<char32_t> none;
  const Case cases[] = {
      {"65", 1252, 437, U'A'},
      {"065", 1252, 437, U'A'},
      {"128", 1252, 437, U'\u00C7'},   // OEM 437
      {"0128", 1252, 437, U'\u20AC'},  // ANSI 1252
      {"1", 1252, 437, U'\u263A'},     // PC glyph for a control byte
      {"31", 1252, 437, U'\u25BC'},
      {"01", 1252, 437, none},          // an ANSI control
      {"127", 1252, 437, U'\u2302'},
      {"0127", 1252, 437, none},
      {"0129", 1252, 437, none},        // unassigned 0x81 stands for U+0081, a C1 control
      {"0160", 1252, 437, U'\u00A0'},
      {"256", 1252, 437, U'\u0100'},
      {"9731", 1252, 437, U'\u2603'},
      {"55296", 1252, 437, none},       // a surrogate
      {"1114111", 1252, 437, U'\U0010FFFF'},
      {"1114112", 1252, 437, none},
      {"12345678", 1252, 437, none},    // 8 significant digits
      {"00000065", 1252, 437, U'A'},    // leading zeros do not count, but select ANSI
      {"65532", 1252, 437, none},       // U+FFFC
      {"0", 1252, 437, none},
      {"000", 1252, 437, none},
      {"", 1252, 437, none},
      {"6a", 1252, 437, none},
      {"-65", 1252, 437, none},
      // Every page by number; unknown numbers fall back to 1252 and 437.
      {"0128", 1250, 437, U'\u20AC'},
      {"0192", 1251, 437, U'\u0410'},
      {"0193", 1253, 437, U'\u0391'},
      {"0170", 1253, 437, none},        // unassigned in 1253
      {"0208", 1254, 437, U'\u011E'},
      {"0202", 1255, 437, U'\u05BA'},   // the one position the published table adds
      {"0199", 1256, 437, U'\u0627'},
      {"0168", 1257, 437, U'\u00D8'},
      {"0210", 1258, 437, U'\u0309'},
      {"0161", 874, 437, U'\u0E01'},
      {"0219", 10000, 437, U'\u20AC'},
      {"0240", 10000, 437, U'\uF8FF'},
      {"0128", 9999, 437, U'\u20AC'},
      {"128", 1252, 737, U'\u0391'},
      {"128", 1252, 850, U'\u00C7'},
      {"213", 1252, 850, U'\u0131'},
      {"128", 1252, 852, U'\u00C7'},
      {"133", 1252, 852, U'\u016F'},
      {"213", 1252, 857, none},         // unassigned in 857
      {"128", 1252, 866, U'\u0410'},
      {"213", 1252, 9999, U'\u2552'},   // 437
  };
  for (const auto& c : cases)
    EXPECT_EQ(alt_code_character(c.digits, c.ansi, c.oem), c.result)
        << c.digits << " " << c.ansi << "/" << c.oem;
}
