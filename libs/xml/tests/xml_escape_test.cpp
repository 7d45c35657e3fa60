#include "tessaphon/xml/xml_escape.hpp"

#include <gtest/gtest.h>

using tessaphon::xml::escape_xml_attribute_text;

TEST(XmlEscape, EscapesForDoubleQuotedAttributes) {
  struct Case { std::string in; std::string out; const char* why; };
  const Case cases[] = {
      {"", "", "empty appends nothing"},
      {"<&\"", "&lt;&amp;&quot;", "markup characters in order"},
      {">", "&gt;", "greater-than"},
      {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d", "white space that normalisation would eat"},
      {std::string("x\vy\fz\0w", 7), "xyzw", "controls XML cannot carry vanish"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF!", "!", "U+FFFE and U+FFFF vanish"},
      {"it's \xF0\x9F\x8E\xB5 \xE2\x82\xAC", "it's \xF0\x9F\x8E\xB5 \xE2\x82\xAC",
       "apostrophe and characters beyond U+FFFF unchanged"},
  };
  for (const auto& c : cases) {
    std::string out = "=";
    escape_xml_attribute_text(out, c.in);
    EXPECT_EQ(out, "=" + c.out) << c.why;
  }
}
