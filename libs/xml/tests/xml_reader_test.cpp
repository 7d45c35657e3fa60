#include "tessaphon/xml/xml_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tessaphon::xml;

namespace {

// A compact picture of a tree: name[attr=value,...](children), text as "..." , CDATA as
// <![...]>, comments as <!--...-->, processing instructions as <?target|content?>.
std::string dump(const XmlElement& e) {
  std::string out = e.name;
  if (!e.attributes.empty()) {
    out += '[';
    for (std::size_t i = 0; i < e.attributes.size(); ++i) {
      if (i) out += ',';
      out += e.attributes[i].name + "=" + e.attributes[i].value;
    }
    out += ']';
  }
  out += '(';
  for (std::size_t i = 0; i < e.children.size(); ++i) {
    if (i) out += ',';
    const auto& v = e.children[i].value;
    if (const auto* child = std::get_if<XmlElement>(&v)) out += dump(*child);
    else if (const auto* t = std::get_if<XmlText>(&v)) out += '"' + t->text + '"';
    else if (const auto* c = std::get_if<XmlCData>(&v)) out += "<![" + c->text + "]>";
    else if (const auto* m = std::get_if<XmlComment>(&v)) out += "<!--" + m->text + "-->";
    else if (const auto* p = std::get_if<XmlProcessingInstruction>(&v))
      out += "<?" + p->target + "|" + p->content + "?>";
  }
  return out + ')';
}

std::string describe(const XmlReadError& e) {
  return std::string(to_text(e.kind)) + " limit=" + std::to_string(e.limit) +
         " at=" + std::to_string(e.position) + " text=" + e.text;
}

std::string nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<e>";
    close += "</e>";
  }
  return open + close;
}

std::string with_attributes(int count) {
  std::string s = "<a";
  for (int i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"v\"";
  return s + "/>";
}

std::string utf16(std::string_view ascii, bool little_endian, bool mark) {
  std::string out;
  if (mark) out += little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    if (little_endian) {
      out += c;
      out += '\0';
    } else {
      out += '\0';
      out += c;
    }
  }
  return out;
}

XmlReadOptions lenient() {
  XmlReadOptions o;
  o.strict = false;
  return o;
}

XmlReadError error(XmlReadErrorKind kind, std::uint64_t limit = 0, std::uint64_t at = 0,
                   std::string text = {}) {
  return {kind, limit, at, std::move(text)};
}

}  // namespace

TEST(XmlReader, RefusesWhatTheLimitsAndRulesForbid) {
  using K = XmlReadErrorKind;
  const XmlReadOptions ixml;
  XmlReadOptions few_nodes;
  few_nodes.max_nodes = 3;
  XmlReadOptions two_elements;
  two_elements.max_elements = 2;
  XmlReadOptions two_attributes_in_all;
  two_attributes_in_all.max_attributes_total = 2;
  XmlReadOptions plain_doctype;
  plain_doctype.doctype_policy = DoctypePolicy::RejectInternalSubset;
  XmlReadOptions check_names = lenient();
  check_names.check_end_names = true;
  std::string namespaces = "<a";
  for (int i = 0; i < 40; ++i) namespaces += " xmlns:p" + std::to_string(i) + "=\"u\"";
  namespaces += "><b";
  for (int i = 40; i < 65; ++i) namespaces += " xmlns:p" + std::to_string(i) + "=\"u\"";
  namespaces += "/></a>";

  struct Case {
    const char* what;
    XmlReadOptions options;
    std::string input;
    XmlReadError expected;
  };
  const Case cases[] = {
      {"empty input", ixml, "", error(K::NoRootElement)},
      {"only blanks and comments", ixml, " <!-- x -->\n<!--y-->", error(K::NoRootElement)},
      {"doctype", ixml, "<!DOCTYPE a><a/>", error(K::DoctypeForbidden)},
      {"doctype after a comment and a processing instruction", ixml,
       "<?xml version=\"1.0\"?><!-- c --><?pi x?><!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
       error(K::DoctypeForbidden)},
      {"doctype in UTF-16 with a byte-order mark", ixml,
       utf16("<!DOCTYPE a><a/>", true, true), error(K::DoctypeForbidden)},
      {"doctype with an internal subset", plain_doctype, "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>",
       error(K::DoctypeForbidden)},
      {"internal subset of a UTF-16 doctype", plain_doctype,
       utf16("<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", false, false), error(K::DoctypeForbidden)},
      {"65 attributes", ixml, with_attributes(65), error(K::TooManyAttributes, 64)},
      {"65 namespace declarations in scope", ixml, namespaces, error(K::TooManyAttributes, 64)},
      {"33 levels", ixml, nested(33), error(K::TooDeep, 32)},
      {"one byte over the size limit", ixml, "<a>" + std::string(1048577 - 7, ' ') + "</a>",
       error(K::InputTooLarge, 1048576)},
      {"more nodes than allowed", few_nodes, "<a><b/><c/><d/></a>", error(K::TooManyNodes, 3)},
      {"more start tags than allowed", two_elements, "<a><b/><c/></a>",
       error(K::TooManyElements, 2)},
      {"more kept attributes than allowed", two_attributes_in_all,
       "<a x='1'><b y='2' z='3'/></a>", error(K::TooManyAttributesInTotal, 2)},
      {"end tag of another name", ixml, "<a><b></c></a>",
       error(K::Malformed, 0, 6, "the end tag `c` does not match its start tag")},
      {"end tag checks alone", check_names, "<a></b>",
       error(K::Malformed, 0, 3, "the end tag `b` does not match its start tag")},
      {"end tag after the root", ixml, "<a/></a>",
       error(K::Malformed, 0, 4, "an end tag has no start tag")},
      {"second root", ixml, "<a/><b/>", error(K::Malformed, 0, 4, "more than one root element")},
      {"text before the root", ixml, "x<a/>",
       error(K::Malformed, 0, 0, "text outside the root element")},
      {"CDATA after the root", ixml, "<a/><![CDATA[]]>",
       error(K::Malformed, 0, 4, "text outside the root element")},
      {"reference after the root", ixml, "<a/>&amp;",
       error(K::Malformed, 0, 4, "text outside the root element")},
      {"unclosed element", ixml, "<a><b></b>",
       error(K::Malformed, 0, 10, "an element is not closed")},
      {"undefined entity", ixml, "<a>x&nbsp;</a>", error(K::EntityForbidden, 0, 4, "nbsp")},
      {"undefined entity in an attribute", ixml, "<a v='&copy;'/>",
       error(K::EntityForbidden, 0, 0, "copy")},
      {"reference to a non-character", ixml, "<a>&#0;</a>", error(K::EntityForbidden, 0, 3, "#0")},
      {"reference past 32 bits", ixml, "<a>&#x100000041;</a>",
       error(K::EntityForbidden, 0, 3, "#x100000041")},
      {"bad UTF-8 in text", ixml, "<a>ab\xFF</a>", error(K::InvalidUtf8, 0, 5)},
      {"bad UTF-8 in an attribute value", ixml, "<a v='x\xC3('/>", error(K::InvalidUtf8, 0, 1)},
      {"duplicate attribute", ixml, "<a x='1' x='2'/>",
       error(K::Malformed, 0, 0, "duplicate attribute `x`")},
      {"same namespace and local name", ixml,
       "<a xmlns:p='urn:u' xmlns:q='urn:u' p:x='1' q:x='2'/>",
       error(K::Malformed, 0, 0, "duplicate expanded attribute `q:x`")},
      {"bad attribute syntax", ixml, "<a x=1/>", error(K::Malformed, 0, 0,
                                                       "an attribute value is not quoted")},
      {"unclosed comment", ixml, "<a><!-- x</a>", error(K::Malformed, 0, 3,
                                                          "a comment is not closed")},
  };
  for (const auto& c : cases) {
    const auto result = read_xml_document(c.options, c.input);
    ASSERT_FALSE(result.has_value()) << c.what << ": " << dump(*result);
    EXPECT_EQ(describe(result.error()), describe(c.expected)) << c.what;
  }
}

TEST(XmlReader, BuildsTheTree) {
  XmlReadOptions keep_all;
  keep_all.keep_cdata = true;
  keep_all.keep_comments = true;
  keep_all.keep_processing_instructions = true;
  XmlReadOptions literal;
  literal.entity_policy = EntityPolicy::KeepLiteral;
  XmlReadOptions drop;
  drop.entity_policy = EntityPolicy::Drop;
  XmlReadOptions no_declarations;
  no_declarations.keep_namespace_declarations = false;
  XmlReadOptions skip_doctype;
  skip_doctype.doctype_policy = DoctypePolicy::Ignore;
  XmlReadOptions plain_doctype;
  plain_doctype.doctype_policy = DoctypePolicy::RejectInternalSubset;
  XmlReadOptions drop_blank;
  drop_blank.drop_whitespace_text = true;

  struct Case {
    const char* what;
    XmlReadOptions options;
    std::string input;
    std::string tree;
  };
  const Case cases[] = {
      {"lone empty element", {}, "<a/>", "a()"},
      {"attributes in order", {}, with_attributes(2), "a[a0=v,a1=v]()"},
      {"references merge into one text", {}, "<a>x&lt;y&#x41;z&#66;</a>", "a(\"x<yAzB\")"},
      {"an ampersand without a semicolon is text", {}, "<a>fish & chips</a>",
       "a(\"fish & chips\")"},
      {"undefined entity kept", literal, "<a>x&nbsp;y</a>", "a(\"x&nbsp;y\")"},
      {"undefined entity dropped", drop, "<a>&nbsp;</a>", "a()"},
      {"attribute white space", {}, "<a v='x\ty\r\nz&#10;&amp;&#9;'/>", "a[v=x y z\n&\t]()"},
      {"attribute entity kept", literal, "<a v='&copy;&;& x'/>", "a[v=&copy;&;& x]()"},
      {"line ends", {}, "<a>1\r\n2\r3\n</a>", "a(\"1\n2\n3\n\")"},
      {"CDATA merges into text", {}, "<a>x<![CDATA[<y>]]>z</a>", "a(\"x<y>z\")"},
      {"empty CDATA still makes a text node", {}, "<a><b/><![CDATA[]]></a>", "a(b(),\"\")"},
      {"kept nodes", keep_all, "<a>x<!--c--><![CDATA[d]]><?pi  body?>y</a>",
       "a(\"x\",<!--c-->,<![d]>,<?pi|body?>,\"y\")"},
      {"dropped nodes leave the text run whole", {}, "<a>x<!--c--><?pi b?>y</a>", "a(\"xy\")"},
      {"outside nodes and declaration", keep_all,
       "<?xml version='1.0' encoding='latin1'?><!--c--><a/><!--d-->\n", "a()"},
      {"names kept as written", {}, "<x:a xmlns:x='urn:x' x:v='1'><x:b/></x:a>",
       "x:a[xmlns:x=urn:x,x:v=1](x:b())"},
      {"declarations left out", no_declarations, "<a xmlns='urn:d' xmlns:x='urn:x' x:v='1'/>",
       "a[x:v=1]()"},
      {"undeclared prefix differs from declared one", {},
       "<a xmlns:p='urn:u' p:x='1' q:x='2'/>", "a[xmlns:p=urn:u,p:x=1,q:x=2]()"},
      {"the same local name in two namespaces", {},
       "<a xmlns:p='urn:u' xmlns:q='urn:v' p:x='1' q:x='2'/>",
       "a[xmlns:p=urn:u,xmlns:q=urn:v,p:x=1,q:x=2]()"},
      {"doctype skipped", skip_doctype, "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&amp;</a>",
       "a(\"&\")"},
      {"doctype without internal subset", plain_doctype,
       "<!DOCTYPE a SYSTEM \"x.dtd\"><a/>", "a()"},
      {"doctype-like text in a comment and CDATA", {},
       "<!-- <!DOCTYPE a> --><a><![CDATA[<!DOCTYPE b>]]></a>", "a(\"<!DOCTYPE b>\")"},
      {"blank text around a child dropped", drop_blank, "<a> \n<b/>\t</a>", "a(b())"},
      {"real text beside a child kept", drop_blank, "<a> x<b/> </a>", "a(\" x\",b(),\" \")"},
      {"blank text alone kept", drop_blank, "<a>  </a>", "a(\"  \")"},
      {"UTF-8 byte-order mark", {}, "\xEF\xBB\xBF<a>\xC3\xA9</a>", "a(\"\xC3\xA9\")"},
      {"32 levels", {}, nested(32), [] {
         std::string s;
         for (int i = 0; i < 32; ++i) s += "e(";
         return s + std::string(32, ')');
       }()},
      {"end tag with blanks", {}, "<a></a \n>", "a()"},
  };
  for (const auto& c : cases) {
    const auto result = read_xml_document(c.options, c.input);
    ASSERT_TRUE(result.has_value()) << c.what << ": " << describe(result.error());
    EXPECT_EQ(dump(*result), c.tree) << c.what;
  }
  const auto wide = read_xml_document({}, with_attributes(64));
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->attributes.size(), 64u);
}

TEST(XmlReader, LenientReadsStopAtTheEndOfTheRoot) {
  struct Case {
    const char* what;
    std::string input;
    std::string tree;
  };
  const Case cases[] = {
      {"mismatched end tag closes the element", "<a><b>x</c>y</a>", "a(b(\"x\"),\"y\")"},
      {"stray end tag ignored", "</x><a/>", "a()"},
      {"anything may follow the root", "<a/><b/>\xFF<<<", "a()"},
      {"open elements closed at the end", "<a><b>t", "a(b(\"t\"))"},
      {"bad UTF-8 repaired", "<a v='\xFF'>\xC3</a>", "a[v=\xEF\xBF\xBD](\"\xEF\xBF\xBD\")"},
      {"duplicate and malformed attributes", "<a x='1' x='2' y=3 z='4'/>", "a[x=1,x=2,z=4]()"},
      {"text outside the root", "hello<a/>", "a()"},
  };
  for (const auto& c : cases) {
    const auto result = read_xml_document(lenient(), c.input);
    ASSERT_TRUE(result.has_value()) << c.what << ": " << describe(result.error());
    EXPECT_EQ(dump(*result), c.tree) << c.what;
  }
}

TEST(XmlReader, Utf16GivesTheSameTreeAsUtf8) {
  const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<BWFXML><SCENE a=\"1\">"
                          "12&amp;3</SCENE></BWFXML>";
  const auto expected = read_xml_document({}, doc);
  ASSERT_TRUE(expected.has_value());
  for (bool little_endian : {true, false})
    for (bool mark : {true, false}) {
      const auto result = read_xml_document({}, utf16(doc, little_endian, mark));
      ASSERT_TRUE(result.has_value()) << little_endian << mark;
      EXPECT_EQ(*result, *expected) << little_endian << mark;
    }
  // A lone surrogate becomes U+FFFD and an odd last byte is ignored.
  const auto broken = read_xml_document({}, std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0\x01", 19));
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(dump(*broken), "a(\"\xEF\xBF\xBD\")");
}

TEST(XmlReader, ElementTextJoinsDirectTextAndCData) {
  XmlReadOptions o;
  o.keep_cdata = true;
  const auto result = read_xml_document(o, "<a>x<b>inner</b><![CDATA[y]]><!--c-->z</a>");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(xml_element_text(*result), "xyz");
  EXPECT_EQ(xml_element_text(XmlElement("empty")), "");
}

TEST(XmlReader, DeepTreesAreTakenApartWithoutRecursion) {
  // Far deeper than any call stack would survive if teardown recursed.
  XmlReadOptions o = lenient();
  o.max_depth = kXmlUnlimited;
  o.max_nodes = kXmlUnlimited;
  o.max_input_bytes = kXmlUnlimited;
  std::string deep;
  for (int i = 0; i < 300000; ++i) deep += "<e>";
  auto result = read_xml_document(o, deep);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->name, "e");
}
