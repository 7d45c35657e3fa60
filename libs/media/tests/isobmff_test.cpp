// The ISO base media reader on real files and on small movies built here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "tessaphon/media/isobmff.hpp"

namespace tessaphon::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes data_file(const std::string& name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
Bytes be32s(std::initializer_list<std::uint32_t> values) {
  Bytes b;
  for (auto v : values)
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
Bytes box(std::string_view type, const Bytes& payload) {
  Bytes b = be32s({static_cast<std::uint32_t>(8 + payload.size())});
  b.insert(b.end(), type.begin(), type.end());
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
std::string text(const std::array<char, 4>& a) { return {a.begin(), a.end()}; }

// An audio track of 48 kHz stereo "sowt" samples with the given sample table boxes and an
// optional edit list; `mdat` bytes follow the movie.
Bytes movie_with(const Bytes& tables, const Bytes& edts = {}, std::size_t mdat = 64) {
  Bytes entry = cat({Bytes(6, 0), Bytes{0, 1}, Bytes(8, 0), be32s({0x00020010, 0, 48000u << 16})});
  const auto stsd = box("stsd", cat({be32s({0, 1}), box("sowt", entry)}));
  const auto stbl = box("stbl", cat({stsd, tables}));
  const auto hdlr = box("hdlr", cat({be32s({0, 0}), Bytes{'s', 'o', 'u', 'n'}, Bytes(12, 0)}));
  const auto mdhd = box("mdhd", be32s({0, 0, 0, 48000, 0, 0}));
  const auto trak = box("trak", cat({edts, box("mdia", cat({mdhd, hdlr, box("minf", stbl)}))}));
  const auto mvhd = box("mvhd", be32s({0, 0, 0, 1000, 0}));
  return cat({box("ftyp", Bytes{'M', '4', 'A', ' ', 0, 0, 0, 0}), box("moov", cat({mvhd, trak})), box("mdat", Bytes(mdat, 7))});
}
// Three samples of 8, 8 and 16 bytes in two chunks at offsets 100 and 116.
Bytes good_tables() {
  return cat({box("stts", be32s({0, 2, 2, 2, 1, 4})), box("stsz", be32s({0, 0, 3, 8, 8, 16})),
              box("stsc", be32s({0, 2, 1, 2, 1, 2, 1, 1})), box("stco", be32s({0, 2, 100, 116}))});
}

TEST(Isobmff, RealAacAndAlacFiles) {
  for (const char* name : {"tone.m4a", "alac.m4a"}) {
    const auto file = data_file(name);
    const auto movie = open_isobmff(file);
    ASSERT_TRUE(movie) << name << ": " << fmt_media_error(movie.error());
    ASSERT_EQ(movie->tracks.size(), 1u) << name;
    const auto& track = movie->tracks[0];
    EXPECT_TRUE(track.is_audio());
    ASSERT_TRUE(track.entry);
    EXPECT_EQ(track.entry->sample_rate, 22050u) << name;
    EXPECT_GT(track.media_timescale, 0u);
    ASSERT_FALSE(track.samples.empty());
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
      const auto sample = read_mp4_sample(*movie, file, 0, i);
      ASSERT_TRUE(sample) << name << " sample " << i;
      EXPECT_EQ(sample->size(), track.samples[i].size);
    }
    // Samples follow one another inside the media data, none overlapping.
    for (std::size_t i = 1; i < track.samples.size(); ++i)
      EXPECT_GE(track.samples[i].offset, track.samples[i - 1].offset + track.samples[i - 1].size);
  }
  const auto aac = open_isobmff(data_file("tone.m4a"));
  EXPECT_EQ(text(aac->tracks[0].entry->format), "mp4a");
  EXPECT_EQ(text(aac->tracks[0].entry->config_type), "esds");
  // Whole AAC packets, the last one trimmed by its duration.
  const auto& samples = aac->tracks[0].samples;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) EXPECT_EQ(samples[i].duration, 1024u) << i;
  EXPECT_LT(samples.back().duration, 1024u);
  const auto alac = open_isobmff(data_file("alac.m4a"));
  EXPECT_EQ(text(alac->tracks[0].entry->config_type), "alac");
  EXPECT_EQ(alac->tracks[0].entry->channels, 2u);
  EXPECT_GE(alac->tracks[0].entry->config.size(), 28u);
}

TEST(Isobmff, SampleTableExpansionAndEditList) {
  const auto elst = box("edts", box("elst", be32s({0, 2, 500, 0xFFFFFFFF, 1u << 16, 1000, 2, 1u << 16})));
  const auto file = movie_with(good_tables(), elst, 200);
  const auto movie = open_isobmff(file);
  ASSERT_TRUE(movie) << fmt_media_error(movie.error());
  EXPECT_EQ(movie->movie_timescale, 1000u);
  const auto& track = movie->tracks[0];
  EXPECT_EQ(track.media_timescale, 48000u);
  EXPECT_EQ(track.entry->channels, 2u);
  EXPECT_EQ(track.entry->sample_size, 16u);
  ASSERT_EQ(track.samples.size(), 3u);
  const Mp4Sample expected[] = {{100, 8, 2}, {108, 8, 2}, {116, 16, 4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(track.samples[i].offset, expected[i].offset) << i;
    EXPECT_EQ(track.samples[i].size, expected[i].size) << i;
    EXPECT_EQ(track.samples[i].duration, expected[i].duration) << i;
  }
  ASSERT_EQ(track.edits.size(), 2u);
  EXPECT_EQ(track.edits[0].media_time, -1);
  EXPECT_EQ(track.edits[1].segment_duration, 1000u);
  EXPECT_EQ(track.edits[1].media_time, 2);
  EXPECT_EQ(track.edits[1].media_rate, 0x10000);
}

TEST(Isobmff, ErrorTable) {
  struct Case {
    const char* name;
    Bytes file;
    std::string sentence;
  };
  const Case cases[] = {
      {"no movie box", box("mdat", Bytes(40, 0)), "no moov box found"},
      {"size entries beyond their box",
       movie_with(cat({box("stts", be32s({0, 1, 3, 1})), box("stsz", be32s({0, 0, 1000, 8})),
                       box("stsc", be32s({0, 1, 1, 3, 1})), box("stco", be32s({0, 1, 100}))})),
       "truncated data while reading stsz"},
      {"more samples than any audio file",
       movie_with(box("stsz", be32s({0, 4, 0x7FFFFFFF}))), "size limit exceeded: 2147483647 samples in one track"},
      {"chunk map out of order",
       movie_with(cat({box("stts", be32s({0, 1, 3, 1})), box("stsz", be32s({0, 4, 3})),
                       box("stsc", be32s({0, 2, 2, 1, 1, 1, 1, 1})), box("stco", be32s({0, 2, 100, 104}))})),
       "invalid data: sample-to-chunk entries out of order"},
      {"chunks hold too few samples",
       movie_with(cat({box("stts", be32s({0, 1, 3, 1})), box("stsz", be32s({0, 4, 3})),
                       box("stsc", be32s({0, 1, 1, 1, 1})), box("stco", be32s({0, 2, 100, 104}))})),
       "invalid data: the chunks hold 2 of 3 samples"},
      {"sizes without the other tables", movie_with(box("stsz", be32s({0, 4, 3}))),
       "invalid data: the sample table is incomplete"},
      {"edit list entries beyond their box", movie_with(good_tables(), box("edts", box("elst", be32s({0, 5, 1, 0})))),
       "truncated data while reading elst"},
      {"box shorter than its header", cat({box("ftyp", {}), be32s({4}), Bytes{'m', 'o', 'o', 'v'}}),
       "invalid data: box of 4 bytes is shorter than its header"},
  };
  for (const auto& c : cases) {
    const auto movie = open_isobmff(c.file);
    ASSERT_FALSE(movie) << c.name;
    EXPECT_EQ(fmt_media_error(movie.error()), c.sentence) << c.name;
  }
}

TEST(Isobmff, SampleReadsStayInsideTheFile) {
  // The samples are kept as declared; reading one that leaves the cut file is refused.
  auto file = movie_with(good_tables(), {}, 0);
  const auto movie = open_isobmff(file);
  ASSERT_TRUE(movie) << fmt_media_error(movie.error());
  file.resize(120);
  ASSERT_TRUE(read_mp4_sample(*movie, file, 0, 0));
  EXPECT_EQ(fmt_media_error(read_mp4_sample(*movie, file, 0, 2).error()), "truncated data while reading sample");
  EXPECT_EQ(fmt_media_error(read_mp4_sample(*movie, file, 0, 3).error()), "sample index 3 out of range");
  EXPECT_EQ(fmt_media_error(read_mp4_sample(*movie, file, 1, 0).error()), "track index 1 out of range");
}

}  // namespace
}  // namespace tessaphon::media
