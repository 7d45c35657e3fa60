// The box walk that refuses MP4 tables and samples larger than the file before the general
// decoding library reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/mp4_box_checks.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes be32s(std::initializer_list<std::uint32_t> values) {
  Bytes b;
  for (auto v : values) put_be32(b, v);
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
Bytes box(std::string_view type, const Bytes& payload, std::optional<std::uint32_t> size = std::nullopt) {
  Bytes b;
  put_be32(b, size.value_or(static_cast<std::uint32_t>(8 + payload.size())));
  b.insert(b.end(), type.begin(), type.end());
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
Bytes stsd(std::string_view format) {
  Bytes entry = be32s({0, 1, 16});
  entry.insert(entry.end(), format.begin(), format.end());
  put_be32(entry, 0);
  return box("stsd", entry);
}
// A whole file: ftyp, then a movie with one track whose sample table holds `tables`.
Bytes movie(const Bytes& tables, const Bytes& mdia_extra = {}) {
  const auto ftyp = box("ftyp", cat({Bytes{'M', '4', 'A', ' '}, be32s({0})}));
  const auto stbl = box("stbl", tables);
  const auto mdia = box("mdia", cat({mdia_extra, box("minf", stbl)}));
  return cat({ftyp, box("moov", box("trak", mdia))});
}

std::string failure(const Bytes& file) {
  const auto walk = check_mp4_audio_boxes(file, 0, file.size());
  if (walk) return "";
  EXPECT_EQ(walk.error().kind, AudioErrorKind::Malformed);
  return walk.error().text;
}

TEST(Mp4BoxChecks, RefusalTable) {
  const std::string table = "MP4 sample table is larger than the file";
  const std::string sample = "MP4 sample is larger than the file";
  const std::string slow = "MP4 audio timing table makes finding packet times too slow";
  // Four empty timing entries, then one covering the whole sample budget: the linear lookup
  // visits five entries per sample.
  const auto costly_stts = [](int empty_entries) {
    Bytes p = be32s({0, static_cast<std::uint32_t>(empty_entries + 1)});
    for (int i = 0; i < empty_entries; ++i) p = cat({p, be32s({0, 1024})});
    return box("stts", cat({p, be32s({0xFFFFFFFF, 1024})}));
  };
  const auto many_samples = box("stsz", be32s({0, 1, 0xFFFFFFFF}));
  struct Case {
    const char* name;
    Bytes file;
    std::string text;  // empty: accepted
  };
  const Case cases[] = {
      {"plain tables", movie(cat({stsd("mp4a"), box("stts", be32s({0, 1, 3, 1024})), box("stsz", be32s({0, 0, 3, 10, 20, 30})),
                                  box("stsc", be32s({0, 1, 1, 3, 1})), box("stco", be32s({0, 1, 40}))})),
       ""},
      {"timing entries beyond the file", movie(box("stts", be32s({0, 1000, 3, 1024}))), table},
      {"sample-to-chunk entries beyond the file", movie(box("stsc", be32s({0, 50, 1, 1, 1}))), table},
      {"chunk offsets beyond the file", movie(box("stco", be32s({0, 0x40000000}))), table},
      {"64-bit chunk offsets beyond the file", movie(box("co64", be32s({0, 20, 0, 8}))), table},
      {"size entries beyond the file", movie(box("stsz", be32s({0, 0, 0x10000000}))), table},
      {"fixed sample size larger than the file", movie(box("stsz", be32s({0, 1u << 20, 4}))), sample},
      {"one sample larger than the file", movie(box("stsz", be32s({0, 0, 2, 8, 1u << 20}))), sample},
      {"handler box larger than the file", movie({}, box("hdlr", be32s({0, 0}), 4096)), "MP4 `hdlr` atom is larger than the file"},
      {"audio timing lookup too slow", movie(cat({stsd("mp4a"), many_samples, costly_stts(4)})), slow},
      {"audio timing lookup just fast enough", movie(cat({stsd("mp4a"), many_samples, costly_stts(3)})), ""},
      {"video timing lookup is not checked", movie(cat({stsd("avc1"), many_samples, costly_stts(4)})), ""},
      {"sizes are read after the timing table too", movie(cat({stsd("sowt"), costly_stts(4), many_samples})), slow},
      {"unknown boxes are stepped over", cat({box("free", Bytes(5, 0)), box("junk", box("stts", be32s({0, 1000})))}), ""},
      {"truncated header ends the walk", cat({movie({}), Bytes{0, 0, 0}}), ""},
      {"box declaring less than its header", cat({box("moov", {}, 3), box("moov", box("trak", box("mdia", box("hdlr", {}, 999))))}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.file), c.text) << c.name;
}

TEST(Mp4BoxChecks, MetadataItemsAndBoxSizes) {
  const auto item = [](const Bytes& value) { return box("\xA9nam", value); };
  const auto meta = [&](const Bytes& value) { return box("meta", cat({be32s({0}), box("ilst", item(value))})); };
  // Metadata at the top and inside the movie's user data; a data box claiming 1 MiB is refused.
  const auto big_data = box("data", be32s({1, 0}), 1u << 20);
  EXPECT_EQ(failure(meta(big_data)), "MP4 `data` atom is larger than the file");
  EXPECT_EQ(failure(box("moov", box("udta", meta(box("name", {}, 999))))), "MP4 `name` atom is larger than the file");
  EXPECT_EQ(failure(meta(box("data", be32s({1, 0})))), "");

  // A 64-bit size and a size of 0 (to the end of the enclosing box) are followed.
  Bytes large = be32s({1});
  large.insert(large.end(), {'m', 'o', 'o', 'v'});
  const auto inner = box("trak", box("mdia", box("minf", box("stbl", box("stts", be32s({0, 999}))))));
  large = cat({large, be32s({0, static_cast<std::uint32_t>(16 + inner.size())}), inner});
  EXPECT_EQ(failure(large), "MP4 sample table is larger than the file");
  EXPECT_EQ(failure(box("moov", inner, 0)), "MP4 sample table is larger than the file");
  // A 64-bit size that wraps round ends the walk after its payload is checked.
  Bytes wrapping = be32s({1});
  wrapping.insert(wrapping.end(), {'f', 'r', 'e', 'e'});
  wrapping = cat({wrapping, be32s({0xFFFFFFFF, 0xFFFFFFF0}), box("moov", inner)});
  EXPECT_EQ(failure(wrapping), "");
}

TEST(Mp4BoxChecks, TimingCostCountsEntryVisits) {
  // Entries (3 samples), (5 samples), (100 samples) over a budget of 10: 1×3 + 2×5 + 3×2.
  const auto payload = be32s({0, 3, 3, 1, 5, 1, 100, 1});
  EXPECT_EQ(stts_scan_cost(payload, 0, payload.size(), 10), 19u);
  EXPECT_EQ(stts_scan_cost(payload, 0, payload.size(), 0), 0u);
  // Entries past the box's end are not visited.
  EXPECT_EQ(stts_scan_cost(payload, 0, payload.size() - 8, 1000), 13u);
}

TEST(Mp4BoxChecks, RealFileIsAcceptedAndTheReaderStillDecodesIt) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/tone.m4a", std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(file.size(), 8u);
  const auto walk = check_mp4_audio_boxes(file, 0, file.size());
  ASSERT_TRUE(walk) << walk.error().text;
  EXPECT_TRUE(walk->ended_inside);

  // A copy whose sample-size table claims a sample of 16 MiB is refused on the way in.
  auto broken = file;
  const std::string stsz = "stsz";
  const auto at = std::search(broken.begin(), broken.end(), stsz.begin(), stsz.end());
  ASSERT_NE(at, broken.end());
  const auto entry = static_cast<std::size_t>(at - broken.begin()) + 4 + 12;
  broken[entry] = 0x01;
  const auto decoded = decode_audio_file(broken, "m4a");
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().text, "MP4 sample is larger than the file");
}

}  // namespace
}  // namespace tessaphon::audio
