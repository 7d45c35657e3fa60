#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tessaphon/svg/svg_decode.hpp"

namespace tessaphon::svg {
namespace {

std::string gzip(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string outcome(std::string_view bytes, std::uint64_t max_bytes) {
  auto text = decode_svg_bytes(bytes, max_bytes);
  return text ? "text:" + std::string(text->text()) : to_text(text.error());
}

TEST(SvgDecode, BytesBecomeTextOrTheirSentence) {
  const std::string member_a = gzip("<a/>");
  const std::string member_b = gzip("<b/>");
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t max_bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"plain at the limit", std::string(8, 'x'), 8, "text:xxxxxxxx"},
      {"plain one over", std::string(9, 'x'), 8, "the SVG is larger than the 8 byte limit"},
      {"gzip inflating to the limit", gzip(std::string(8, 'y')), 8, "text:yyyyyyyy"},
      {"gzip inflating one over", gzip(std::string(9, 'y')), 8, "the SVG is larger than the 8 byte limit"},
      {"two members", member_a + member_b, 100, "text:<a/><b/>"},
      {"trailing bytes", member_a + "junk", 100, "text:<a/>"},
      {"magic with an unreadable header", member_a + "\x1f\x8b\x01", 100, "text:<a/>"},
      {"nested gzip", gzip(member_a), 1000,
       "the compressed SVG holds another compressed file, not UTF-8 SVG text (" +
           std::to_string(member_a.size()) + " decoded bytes)"},
      {"utf-8 mark", "\xEF\xBB\xBF<a/>", 100, "text:<a/>"},
      {"utf-16 odd length", std::string("\xFF\xFE<\0a", 5), 100, "the SVG is not UTF-8, UTF-16 or ISO 8859-1"},
      {"utf-16 mark alone", "\xFF\xFE", 100, "text:"},
      {"utf-16 little endian", std::string("\xFF\xFE<\0a\0/\0>\0", 10), 100, "text:<a/>"},
      {"utf-16 big endian", std::string("\xFE\xFF\0<\0a\0/\0>", 10), 100, "text:<a/>"},
      {"utf-16 unpaired surrogate", std::string("\xFF\xFE\x00\xD8", 4), 100,
       "the SVG is not UTF-8, UTF-16 or ISO 8859-1"},
      {"latin-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?>\xE9", 100,
       "text:<?xml version='1.0' encoding='ISO-8859-1'?>\xC3\xA9"},
      {"latin1 in capitals", "<?xml encoding = \"LATIN1\"?>\xE9", 100, "text:<?xml encoding = \"LATIN1\"?>\xC3\xA9"},
      {"windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?>\xE9", 100,
       "the SVG is not UTF-8, UTF-16 or ISO 8859-1"},
      {"declaration past offset 200", "<?xml" + std::string(200, ' ') + "encoding='latin1'?>\xE9", 1000,
       "the SVG is not UTF-8, UTF-16 or ISO 8859-1"},
      {"invalid utf-8", "<a>\xC0\xAF</a>", 100, "the SVG is not UTF-8, UTF-16 or ISO 8859-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.bytes, c.max_bytes), c.expected) << c.what;
}

TEST(SvgDecode, DamagedGzipNamesTheDamage) {
  std::string broken = gzip("<svg/>");
  broken[12] = static_cast<char>(0xFF);
  broken[13] = static_cast<char>(0xFF);
  EXPECT_TRUE(outcome(broken, 100).starts_with("the compressed SVG is damaged: ")) << outcome(broken, 100);
}

TEST(SvgDecode, Utf8InputIsNotCopied) {
  const std::string bytes = "<svg/>";
  auto text = decode_svg_bytes(bytes, 100);
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->owned());
  EXPECT_EQ(text->text().data(), bytes.data());
}

}  // namespace
}  // namespace tessaphon::svg
