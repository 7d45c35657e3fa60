#include <gtest/gtest.h>

#include <string>

#include "tessaphon/svg/svg_prescan.hpp"

namespace tessaphon::svg {
namespace {

std::string outcome(const std::string& text, SvgLimits limits = {}) {
  auto root = prescan_and_parse(text, limits);
  return root ? "parsed" : to_text(root.error());
}

std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<g>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  return text;
}

std::string entities(int chain) {
  std::string decls = "<!ENTITY e0 \"0123456789\">";
  for (int i = 1; i < chain; ++i) {
    decls += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) decls += "&e" + std::to_string(i - 1) + ";";
    decls += "\">";
  }
  return "<!DOCTYPE svg [" + decls + "]><svg>&e" + std::to_string(chain - 1) + ";</svg>";
}

std::string tag_with_values(int values) {
  std::string tag = "<svg";
  for (int i = 0; i < values; ++i) tag += " a" + std::to_string(i) + "='1'";
  return tag + "/>";
}

TEST(SvgPrescan, ScansRefuseBeforeTheReader) {
  SvgLimits with_dtd;
  with_dtd.allow_dtd = true;
  SvgLimits no_markup_check;
  no_markup_check.check_entity_markup = false;
  no_markup_check.allow_dtd = true;
  struct Case {
    const char* what;
    std::string text;
    SvgLimits limits;
    std::string expected;
  };
  const Case cases[] = {
      {"32 levels", "<svg>" + nested(31) + "</svg>", {}, "parsed"},
      {"33 levels", "<svg>" + nested(32) + "</svg>", {}, "the SVG's elements are nested more than 32 levels deep"},
      {"empty tags never deepen", "<svg>" + nested(31) + std::string(40, ' ') + "<g/><g/></svg>", {}, "parsed"},
      {"'>' in a quoted value", "<svg a='>>>'>" + nested(31) + "</svg>", {}, "parsed"},
      // Three levels pass the scan; the reader itself never expands a declared entity.
      {"three entity levels", entities(3), with_dtd,
       "invalid SVG: the entity reference &e2; at byte 157 is not allowed"},
      {"ten entity levels", entities(10), with_dtd, "the SVG's entities expand to too much text"},
      {"entity with markup", "<!DOCTYPE svg [<!ENTITY g \"<g/>\">]><svg/>", with_dtd,
       "the SVG's document type declares an entity holding markup, which isn't supported"},
      {"self reference", "<!DOCTYPE svg [<!ENTITY a \"&a;\">]><svg/>", with_dtd,
       "the SVG's entities expand to too much text"},
      {"name of 257 bytes", "<!DOCTYPE svg [<!ENTITY " + std::string(257, 'n') + " \"x\">]><svg/>", with_dtd,
       "the SVG's entities expand to too much text"},
      {"character references", "<svg>&#65;&amp;</svg>", {}, "parsed"},
      {"4096 values", tag_with_values(4096), {}, "parsed"},
      {"4097 values", tag_with_values(4097), {},
       "an element of the SVG has more than 4096 attributes, or its elements have too many in all"},
      {"markup in an entity counts ten a level",
       "<!DOCTYPE svg [<!ENTITY x \"<a><b><c>\">]><svg><g><g></g></g></svg>", no_markup_check,
       "the SVG's elements are nested more than 32 levels deep"},
      {"markup in an entity leaves two levels",
       "<!DOCTYPE svg [<!ENTITY x \"<a><b><c>\">]><svg><g></g></svg>", no_markup_check, "parsed"},
      {"document type refused", "<!DOCTYPE svg><svg/>", {}, "invalid SVG: a document type declaration is not allowed"},
      {"text over the limit", std::string(1048577, ' '), {}, "the SVG is larger than the 1048576 byte limit"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.text, c.limits), c.expected) << c.what;
}

TEST(SvgPrescan, DeclarationQuotesCountAsAttributes) {
  std::string quotes;
  for (int i = 0; i < 10; ++i) quotes += " 'x'";
  const std::string text = "<!DOCTYPE svg PUBLIC" + quotes + "><svg/>";
  EXPECT_FALSE(attribute_cost_exceeds(text, 10, 100));
  EXPECT_TRUE(attribute_cost_exceeds(text, 9, 1000));
  EXPECT_TRUE(attribute_cost_exceeds(text, 10, 99));
}

}  // namespace
}  // namespace tessaphon::svg
