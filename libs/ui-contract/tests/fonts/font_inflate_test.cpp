#include <gtest/gtest.h>
#include <zlib.h>

#include "tessaphon/ui_contract/fonts/font_defaults.hpp"

namespace tessaphon::ui_contract {
namespace {

std::vector<unsigned char> raw_deflate(std::size_t zeros) {
  std::vector<unsigned char> input(zeros, 0);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(deflateBound(&z, input.size()));
  z.next_in = input.data();
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(FontInflate, AcceptsUpTo16MiB) {
  EXPECT_EQ(font_inflate_builtin(raw_deflate(kMaxBuiltinFontBytes)).size(), kMaxBuiltinFontBytes);
  EXPECT_TRUE(font_inflate_builtin(raw_deflate(kMaxBuiltinFontBytes + 1)).empty());
  auto cut = raw_deflate(1000);
  cut.resize(cut.size() / 2);
  EXPECT_TRUE(font_inflate_builtin(cut).empty());
  EXPECT_TRUE(font_inflate_builtin(std::vector<unsigned char>{0xFF, 0xFF, 0xFF}).empty());
}

}  // namespace
}  // namespace tessaphon::ui_contract
