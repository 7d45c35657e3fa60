#include <gtest/gtest.h>

#include <string>

#include "tessaphon/svg/svg_cascade.hpp"
#include "tessaphon/svg/svg_document_limits.hpp"
#include "tessaphon/svg/svg_selector.hpp"
#include "tessaphon/svg/svg_style_sheet.hpp"

namespace tessaphon::svg {
namespace {

xml::XmlElement parse(const std::string& text) {
  xml::XmlReadOptions options;
  options.keep_comments = true;
  options.keep_cdata = true;
  options.max_attributes_per_element = 1000;
  options.max_input_bytes = xml::kXmlUnlimited;
  options.max_depth = xml::kXmlUnlimited;
  auto root = xml::read_xml_document(options, text);
  EXPECT_TRUE(root) << text.substr(0, 200);
  return root ? std::move(*root) : xml::XmlElement("svg");
}

// The rules of one style element, written as "selector{name=value!,...}" per entry, or the error.
std::string read_sheet(const std::string& css, const char* media = nullptr,
                       std::vector<std::string>* warnings_out = nullptr) {
  const std::string media_attribute = media ? std::string(" media='") + media + "'" : "";
  const xml::XmlElement root =
      parse("<svg><style" + media_attribute + "><![CDATA[" + css + "]]></style></svg>");
  const SvgDom dom = build_svg_dom(root);
  CssWarnings warnings;
  auto rules = read_style_sheets(dom, kMarkerProperties, "css", warnings);
  if (warnings_out) *warnings_out = warnings.texts;
  if (!rules) return rules.error();
  std::string out;
  for (const StyleRule& rule : rules.value()) {
    out += std::to_string(rule.order) + "{";
    for (const auto& [name, value] : rule.declarations)
      out += name + "=" + value + (rule.important.contains(name) ? "!" : "") + ";";
    out += "}";
  }
  return out;
}

TEST(SvgStyleSheet, ReadsRulesAndRefusesWhatItCannotRead) {
  struct Case {
    std::string css;
    const char* rules;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a, b {}", "0{}1{}", {}},
      {"{ fill: red }", "", {}},
      {"@media screen { a { fill: red } }", "", {"CSS @media block ignored; its rules are not applied"}},
      {"@IMPORT url(x.css);", "", {"CSS @import ignored (external stylesheets are not loaded)"}},
      {"@charset 'utf-8'; @font-face { src: x }", "", {}},
      {"@-webkit-keyframes spin { from { x: 1 } to { x: 2 } }", "", {}},
      {"@{ }", "", {"CSS @ block ignored; its rules are not applied"}},
      {"@media screen", "css: malformed CSS at-rule", {}},
      {"@media { a {", "css: malformed CSS at-rule", {}},
      {"a { fill: red", "css: malformed CSS rule", {}},
      {"} a {", "css: malformed CSS rule", {}},
      {"a { b { fill: red } }", "css: malformed CSS rule", {}},
      {"a { fill red }", "css: malformed CSS declaration", {}},
      {"a { ; ; }", "0{}", {}},
      {"a { FILL: Red }", "0{fill=Red;}", {}},
      {"a { opacity: 0.5; foo }", "css: malformed CSS declaration", {}},
      {"a { opacity: 0.5 }", "0{}", {}},
      {"a { fill: red !IMPORTANT }", "0{fill=red!;}", {}},
      {"a { fill: red ! important }", "0{fill=red ! important;}", {}},
      {"a { fill: red !important; fill: blue }", "0{fill=red!;}", {}},
      {"a { fill: red; fill: blue !important }", "0{fill=blue!;}", {}},
      {"a:hover { fill: red } a:hover { fill: blue }", "",
       {"unsupported CSS selector \"a:hover\"; its rule is not applied"}},
      {"a/* note */{fill:red} b { fill: blue } /* open", "0{fill=red;}1{fill=blue;}", {}},
      {"[t=\"\t\"]:x {}", "", {"unsupported CSS selector \"[t=\\\"\\t\\\"]:x\"; its rule is not applied"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(read_sheet(c.css, nullptr, &warnings), c.rules) << c.css;
    EXPECT_EQ(warnings, c.warnings) << c.css;
  }
}

TEST(SvgStyleSheet, LimitsOnSizeRulesAndWarnings) {
  std::string rules_10000, rules_10001, refused_70;
  for (int i = 0; i < 10000; ++i) rules_10000 += "a{}";
  rules_10001 = rules_10000 + "a{}";
  for (int i = 0; i < 70; ++i) refused_70 += "a:x" + std::to_string(i) + "{}";
  EXPECT_TRUE(read_sheet(rules_10000).ends_with("9999{}"));
  EXPECT_EQ(read_sheet(rules_10001), "css: CSS exceeds the 10,000-rule limit");
  std::vector<std::string> warnings;
  read_sheet(refused_70, nullptr, &warnings);
  ASSERT_EQ(warnings.size(), 65u);
  EXPECT_EQ(warnings.back(), "\u2026and 6 more CSS warnings");

  const std::string at_limit = "a{}" + std::string(1048576 - 3, ' ');
  EXPECT_EQ(read_sheet(at_limit), "0{}");
  EXPECT_EQ(read_sheet(at_limit + " "), "css: CSS stylesheet exceeds the 1 MiB limit");
  EXPECT_EQ(read_sheet(at_limit + " ", "print"), "");
  EXPECT_EQ(read_sheet("a{}", "screen, print"), "");
  EXPECT_EQ(read_sheet("a{}", "Screen"), "");
  EXPECT_EQ(read_sheet("a{}", " screen "), "0{}");
}

// Sheets with more blocks and commas than the rule limit are counted before they are kept; the
// outcome is the same as reading them straight through.
TEST(SvgStyleSheet, SheetsThatMightPassTheRuleLimitReadAsAnyOther) {
  auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  const std::string commas = "/*" + std::string(6000, ',') + "*/";
  struct Case {
    std::string css;
    std::string rules_end;  // the end of the rules read, or the whole error
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a{fill red}" + repeat("a{}", 10001), "css: malformed CSS declaration", {}},
      {repeat("a{}", 10001) + "a{fill red}", "css: CSS exceeds the 10,000-rule limit", {}},
      {repeat("a,b{}", 5000) + "c{}", "css: CSS exceeds the 10,000-rule limit", {}},
      {"a:x{}" + repeat("a{fill:red}", 5000) + commas,
       "4999{fill=red;}",
       {"unsupported CSS selector \"a:x\"; its rule is not applied"}},
      {repeat("a,b{fill:red}", 5000) + commas, "9998{fill=red;}9999{fill=red;}", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    const std::string read = read_sheet(c.css, nullptr, &warnings);
    EXPECT_TRUE(read.ends_with(c.rules_end)) << c.css.substr(0, 40) << ": " << read.substr(0, 80);
    if (c.rules_end.starts_with("css:")) {
      EXPECT_EQ(read, c.rules_end);
    }
    EXPECT_EQ(warnings, c.warnings) << c.css.substr(0, 40);
  }
}

// Specificity as "ids,classes,types", or "refused".
std::string selector_outcome(std::string_view text) {
  auto selector = parse_selector(text);
  if (!selector) return "refused";
  const Specificity& s = selector->specificity;
  return std::to_string(s.ids) + "," + std::to_string(s.classes) + "," + std::to_string(s.types);
}

TEST(SvgSelector, ParsesTheLanguageAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"*", "0,0,0"},
      {"rect#a.b.c[x]:first-child", "1,4,1"},
      {":not(#a)", "1,0,0"},
      {"*:not(rect.a)", "0,1,1"},
      {"a > b", "0,0,2"},
      {"a>b", "0,0,2"},
      {"a  b", "0,0,2"},
      {"a [x]", "0,1,1"},
      {":ROOT", "0,1,0"},
      {":First-Child", "0,1,0"},
      {"[title='caf\u00e9']", "0,1,0"},
      {"> a", "refused"},
      {"a >", "refused"},
      {"a > > b", "refused"},
      {"a ~ + b", "refused"},
      {"svg:hover", "refused"},
      {"a::before", "refused"},
      {"p:nth-child(2)", "refused"},
      {"a:not(:not(b))", "refused"},
      {"a:NOT(:Not(b))", "refused"},
      {"[=x]", "refused"},
      {"[x", "refused"},
      {"#a#b", "refused"},
      {".a..b", "refused"},
      {"a|b", "refused"},
      {".caf\u00e9", "refused"},
      {"\u00f1", "refused"},
      {"", "refused"},
  };
  for (const Case& c : cases) EXPECT_EQ(selector_outcome(c.text), c.expected) << c.text;
}

TEST(SvgSelector, MatchesWithoutBacktracking) {
  const xml::XmlElement root = parse(
      "<svg xmlns:o='urn:other'>"
      "<g class='b'><g class='x'><!-- c --><rect id='r' class='one two' x='' lang='en-GB' t='a b'/></g></g>"
      "<o:rect id='other'/><circle id='last'/></svg>");
  const SvgDom dom = build_svg_dom(root);
  auto index_of = [&](std::string_view id) {
    for (std::uint32_t i = 0; i < dom.elements.size(); ++i)
      if (const std::string* value = find_attribute(*dom.elements[i].element, "id"); value && *value == id) return i;
    return kNoElement;
  };
  struct Case {
    const char* selector;
    const char* id;
    bool matches;
  };
  const Case cases[] = {
      {"rect", "r", true},
      {"RECT", "r", false},
      {"rect", "other", true},
      {".one.two", "r", true},
      {"[class~='']", "r", false},
      {"[x^='']", "r", false},
      {"[x='']", "r", true},
      {"[lang|=en]", "r", true},
      {"[ t ~= 'a b' ]", "r", false},
      {":root", "r", false},
      {"svg:root > g", "r", false},
      {"rect:first-child", "r", true},
      {"rect:first-child", "other", false},
      {"circle:last-child", "last", true},
      {".b rect", "r", true},
      {"svg > .b > .x > rect", "r", true},
      {"svg > g rect", "r", false},  // the nearest g is taken and its parent is not svg
      {"rect ~ circle", "last", true},
      {"g + circle", "last", false},
  };
  for (const Case& c : cases) {
    std::uint64_t steps = 0;
    EXPECT_EQ(selector_matches(*parse_selector(c.selector), dom, index_of(c.id), steps), c.matches)
        << c.selector << " on " << c.id;
  }
  std::uint64_t spent = kSelectorStepBudget;
  EXPECT_FALSE(selector_matches(*parse_selector(".b rect"), dom, index_of("r"), spent));
  EXPECT_TRUE(selector_matches(*parse_selector("rect"), dom, index_of("r"), spent));
}

std::string style_outcome(const std::string& css, const std::string& rect_attributes,
                          const ElementStyle& base = {}) {
  const xml::XmlElement root = parse("<svg><style>" + css + "</style><rect id='a' class='b c d' " +
                                     rect_attributes + "/></svg>");
  const SvgDom dom = build_svg_dom(root);
  CssWarnings warnings;
  auto rules = read_style_sheets(dom, kMarkerProperties, "", warnings);
  EXPECT_TRUE(rules);
  std::uint64_t steps = 0;
  const ElementStyle style = compute_element_style(base, dom, 2, *rules, kMarkerProperties, steps);
  std::string out;
  for (const auto& [name, value] : style) out += name + "=" + value + ";";
  return out;
}

TEST(SvgCascade, OrdersAttributesRulesAndStyle) {
  struct Case {
    const char* css;
    const char* attributes;
    const char* expected;
  };
  const Case cases[] = {
      {"rect { fill: blue }", "fill='red'", "fill=blue;"},
      {"", "fill='red'", "fill=red;"},
      {"", "fill='red !important'", "fill=red !important;"},
      {"#a { fill: blue }", "style='fill: green'", "fill=green;"},
      {"rect { fill: blue !important }", "style='fill: green'", "fill=blue;"},
      {"rect { fill: blue !important }", "style='fill: green !important'", "fill=green;"},
      {"rect { fill: red } rect { fill: blue }", "", "fill=blue;"},
      {".b.c.d { fill: red } #a { fill: blue } .b.c.d { fill: red }", "", "fill=blue;"},
      {"rect { fill: red } .b.c.d { fill: blue } rect { fill: red }", "", "fill=blue;"},
      {"#a { fill: red } rect { fill: blue !important }", "", "fill=blue;"},
      {"", "style='fill: red !important; fill: blue'", "fill=red;"},
      {"", "style='fill: red; fill: blue'", "fill=blue;"},
      {"", "style='opacity: 0; fill'", ""},
      {"", "FILL='red'", ""},
      {"", "style='FILL: red'", "fill=red;"},
      {"", "marker-end='url(#m)'", "marker-end=url(#m);"},
  };
  for (const Case& c : cases) EXPECT_EQ(style_outcome(c.css, c.attributes), c.expected) << c.css << " / " << c.attributes;
  EXPECT_EQ(style_outcome("", "", {{"display", "none"}, {"stroke", "red"}}), "stroke=red;");
}

std::string depth_outcome(const std::string& body, const std::string& style = "") {
  const xml::XmlElement root = parse("<svg xmlns:xlink='http://www.w3.org/1999/xlink'>" +
                                     (style.empty() ? "" : "<style>" + style + "</style>") + body + "</svg>");
  auto depth = check_document_limits(build_svg_dom(root), 32);
  if (!depth) return depth.error();
  return depth->within ? std::to_string(depth->root_depth) : "too deep";
}

std::string chain(int depth, const std::string& id = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += i == 0 && !id.empty() ? "<g id='" + id + "'>" : "<g>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  return text;
}

TEST(SvgDocumentLimits, DepthFollowsReferences) {
  struct Case {
    const char* what;
    std::string body;
    std::string style;
    const char* expected;
  };
  const Case cases[] = {
      {"lone root", "", "", "1"},
      {"32 levels", chain(31), "", "32"},
      {"33 levels", chain(32), "", "too deep"},
      {"use of a depth-5 group", "<defs>" + chain(5, "d") + "</defs><use xlink:href='#d'/>", "", "7"},
      {"paint adds on top", "<defs><pattern id='p'><g><g/></g></pattern></defs><rect fill='url(#p)'/>", "", "5"},
      {"clip counts like a child",
       "<defs><pattern id='p'><g><g/></g></pattern><clipPath id='c'><g/></clipPath></defs>"
       "<rect fill='url(#p)' clip-path='url(#c)'/>", "", "7"},
      {"mutual references", "<g id='a' mask='url(#b)'/><g id='b' mask='url(#a)'/>", "", "3"},
      {"capital URL is no reference", "<defs>" + chain(40, "d") + "</defs><rect fill='URL(#d)'/>", "", "too deep"},
      {"first of two ids", "<g id='d'/><g id='d'><g><g/></g></g><rect fill='url(#d)'/>", "", "4"},
      {"unreadable sheet without url", "<rect/>", "a { fill: red", "2"},
      {"unreadable sheet with url", "<rect/>", "a { fill: url(#x)", "malformed CSS rule"},
      {"unsupported selector with url", "<rect/>", "a:hover { fill: url(#x) }",
       "unsupported CSS selector \"a:hover\"; its rule is not applied"},
  };
  for (const Case& c : cases) EXPECT_EQ(depth_outcome(c.body, c.style), c.expected) << c.what;
  // A sheet for print names elements only when some sheet holds url(.
  const xml::XmlElement print = parse("<svg><style media='print'>a { fill: url(#x) }</style></svg>");
  EXPECT_EQ(check_document_limits(build_svg_dom(print), 32).error(),
            "a style sheet for another medium names elements");
}

}  // namespace
}  // namespace tessaphon::svg
