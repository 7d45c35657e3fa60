#include "tessaphon/host/path_text.hpp"

#include <gtest/gtest.h>

using namespace tessaphon::host;

namespace {

std::string show(const std::expected<std::string, PathProblem>& r) {
  return r ? "path " + *r : "refused: " + std::string(to_text(r.error()));
}

}  // namespace

TEST(PathText, ResolvesOrRefusesEachForm) {
  const std::optional<std::string_view> none;
  const std::string song = "/home/u/song.tssn";
  const std::string_view share = "\\\\srv\\music\\a.tssn";
  struct Case {
    std::string text;
    std::optional<std::string_view> base;
    std::string expected;
  };
  const std::string another = "refused: the path is on another computer";
  const std::string device = "refused: the path names a device, not a file";
  const std::string link = "refused: the link is not a file path";
  const std::string invalid = "refused: the path is not valid";
  const Case cases[] = {
      // Plain POSIX paths and normalisation.
      {"/home/a/../b/./c", none, "path /home/b/c"},
      {"/..", none, invalid},
      {"a/../../b", none, "path ../b"},
      {"a/..", none, "path ."},
      {"mix.wav", song, "path /home/u/mix.wav"},
      {"../x", song, "path /home/x"},
      {"../x", none, "path ../x"},
      {"/abs/x", song, "path /abs/x"},
      {"", none, invalid},
      {"a\tb", none, invalid},
      {"a\xEF\xBC\x8F" "b", none, invalid},  // U+FF0F
      {"a\xC2\x85" "b", none, invalid},      // U+0085, a C1 control
      {"/music/.../x", none, invalid},
      {"/music/ . /x", none, invalid},
      // Device names.
      {"/music/con.wav", none, device},
      {"nul", none, device},
      {"COM1", none, device},
      {"/tmp/lpt\xC2\xB2 ", none, device},
      {"aux:x", none, device},
      {"/music/com10.wav", none, "path /music/com10.wav"},
      {"/music/console", none, "path /music/console"},
      {"\\\\.\\COM1", none, device},
      {"\\\\?\\GLOBALROOT\\x", none, device},
      {"\\\\?\\", none, device},
      {"\\??\\C:\\x", none, device},
      // Links with a scheme.
      {"mailto:a", none, link},
      {"ms-settings:x", none, link},
      {"svn+ssh:x", none, link},
      {"x-app:/y", none, link},
      {"HTTPS://example.org/a", none, link},
      {"news:", none, link},
      {"notes:week1", none, "path notes:week1"},
      // File links.
      {"file:///home/u/My%20Song.wav", none, "path /home/u/My Song.wav"},
      {"FILE://localhost/tmp/a", none, "path /tmp/a"},
      {"file://server/share/a", none, another},
      {"file:///tmp/%E9t%E9", none, "path /tmp/\xC3\xA9t\xC3\xA9"},
      {"file:///tmp/%C3%A9%zz", none, "path /tmp/\xC3\xA9%zz"},
      {"file:///tmp/%80", none, "path /tmp/\xE2\x82\xAC"},
      {"file:///tmp/a?query#frag", none, "path /tmp/a"},
      {"file:///tmp/%00", none, invalid},
      {"file://localhost", none, invalid},
      {"file:", none, invalid},
      {"file:///C|/x", none, "path C:\\x"},
      {"file://C:/x", none, "path C:\\x"},
      {"file:///dev/con", none, device},
      // Network and Windows forms.
      {"//server/share/a", none, another},
      {"\\\\server\\share\\a", none, another},
      {"///x", none, another},
      {"\\\\srv\\music\\b.wav", share, "path \\\\srv\\music\\b.wav"},
      {"b.wav", share, "path \\\\srv\\music\\b.wav"},
      {"\\\\SRV\\Music\\b.wav", share, "path \\\\SRV\\Music\\b.wav"},
      {"\\\\srv\\other\\b.wav", share, another},
      {"\\\\?\\UNC\\srv\\music\\b", share, "path \\\\?\\UNC\\srv\\music\\b"},
      {"\\\\.\\UNC\\srv\\music\\b", share, "path \\\\srv\\music\\b"},
      {"/x", share, "path \\\\srv\\music\\x"},
      {"C:\\Users\\x", none, "path C:\\Users\\x"},
      {"c:x", "C:\\work\\a.tssn", "path C:\\work\\x"},
      {"d:x", "C:\\work\\a.tssn", "path d:x"},
      {"C:\\..", none, invalid},
      {"c:..\\x", none, "path c:..\\x"},
      {"\\\\?\\C:\\a\\b\\", none, "path \\\\?\\C:\\a\\b"},
      {"\\\\?\\C:\\a\\\\b", none, invalid},
      {"\\\\?\\C:\\a/b", none, invalid},
      {"\\\\?\\C:\\.\\b", none, invalid},
      {"\\\\?\\C:\\nul", none, device},
      // A base that is not UTF-8 keeps its own bytes.
      {"x.wav", "/m\xFF/s.tssn", "path /m\xFF/x.wav"},
      {"/abs", "/m\xFF/s.tssn", "path /abs"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(show(resolve_path_text(c.text, c.base)), c.expected)
        << c.text << " with base " << (c.base ? *c.base : "(none)");
}

TEST(PathText, RecognisesReservedDeviceNames) {
  struct Case { const char* component; bool device; };
  const Case cases[] = {
      {"con", true},     {"CON.wav", true},   {"aux:x", true},    {"LPT1 ", true},
      {"conin$", true},  {"CONOUT$.x", true}, {"com0", true},     {"com\xC2\xB9", true},
      {"prn  .txt", true},
      {"console", false}, {"com10", false},  {"com", false},     {"lpt\xC2\xB4", false},
      {" con", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_reserved_device_name(c.component), c.device) << c.component;
}
