#include "tessaphon/tssn/bundle.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace tessaphon::tssn;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put64(Bytes& b, std::uint64_t v) {
  put32(b, static_cast<std::uint32_t>(v));
  put32(b, static_cast<std::uint32_t>(v >> 32));
}

Bytes deflate_raw(const Bytes& in) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Builds ZIP archives in memory, with hooks to make them lie.
struct Entry {
  std::string name;
  Bytes content;
  bool deflated = false;
  std::uint16_t method_override = 0xFFFF;
  std::int64_t declared_size = -1;    // uncompressed size written in the directory
  std::int64_t offset_override = -1;  // local header offset written in the directory
  bool bad_crc = false;
};

struct Zip {
  std::vector<Entry> entries = {};
  std::int64_t declared_count = -1;
  bool zip64 = false;
  Bytes trailing_comment = {};

  Bytes build() const {
    Bytes out;
    Bytes directory;
    for (const Entry& e : entries) {
      const Bytes data = e.deflated ? deflate_raw(e.content) : e.content;
      std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, e.content.data(), static_cast<uInt>(e.content.size())));
      if (e.bad_crc) crc ^= 1;
      const std::uint16_t method = e.method_override != 0xFFFF ? e.method_override : (e.deflated ? 8 : 0);
      const auto offset = static_cast<std::uint32_t>(e.offset_override >= 0 ? e.offset_override : static_cast<std::int64_t>(out.size()));
      const auto size = static_cast<std::uint32_t>(e.declared_size >= 0 ? e.declared_size : static_cast<std::int64_t>(e.content.size()));
      put32(out, 0x04034B50);
      put16(out, 20);
      put16(out, 0);
      put16(out, method);
      put32(out, 0);
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(data.size()));
      put32(out, size);
      put16(out, static_cast<std::uint32_t>(e.name.size()));
      put16(out, 0);
      out.insert(out.end(), e.name.begin(), e.name.end());
      out.insert(out.end(), data.begin(), data.end());
      put32(directory, 0x02014B50);
      put16(directory, 20);
      put16(directory, 20);
      put16(directory, 0);
      put16(directory, method);
      put32(directory, 0);
      put32(directory, crc);
      put32(directory, static_cast<std::uint32_t>(data.size()));
      put32(directory, size);
      put16(directory, static_cast<std::uint32_t>(e.name.size()));
      put16(directory, 0);
      put16(directory, 0);
      put16(directory, 0);
      put16(directory, 0);
      put32(directory, 0);
      put32(directory, offset);
      directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    const auto directory_offset = out.size();
    out.insert(out.end(), directory.begin(), directory.end());
    const std::uint64_t count = declared_count >= 0 ? static_cast<std::uint64_t>(declared_count) : entries.size();
    if (zip64) {
      const auto record = out.size();
      put32(out, 0x06064B50);
      put64(out, 44);
      put16(out, 45);
      put16(out, 45);
      put32(out, 0);
      put32(out, 0);
      put64(out, count);
      put64(out, count);
      put64(out, directory.size());
      put64(out, directory_offset);
      put32(out, 0x07064B50);
      put32(out, 0);
      put64(out, record);
      put32(out, 1);
    }
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory.size()));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory_offset));
    put16(out, static_cast<std::uint32_t>(trailing_comment.size()));
    out.insert(out.end(), trailing_comment.begin(), trailing_comment.end());
    return out;
  }
};

const Bytes kSession = bytes_of("{\"format_version\": 1}");

std::string outcome(const Zip& zip, const BundleLimits& limits = {}) {
  const Bytes data = zip.build();
  const auto r = read_session_bundle(data, limits);
  return r ? "ok" : r.error();
}

}  // namespace

TEST(Bundle, OpensTheSessionAndItsMediaByExactName) {
  Zip zip;
  zip.entries = {{"Audio Files/", {}},
                 {"x.tssn", kSession, true},
                 {"Audio Files/kick.wav", bytes_of(std::string(5000, 'k')), true},
                 {"snare.aif", bytes_of("raw"), false},
                 {"../../etc/passwd", bytes_of("just a name"), false},
                 {"empty.wav", {}, false},
                 {"b.tssn", bytes_of("second"), false},
                 {"caf\xE9.wav", bytes_of("cp437"), false}};
  const Bytes data = zip.build();
  const auto bundle = read_session_bundle(data);
  ASSERT_TRUE(bundle) << bundle.error();
  EXPECT_EQ(bundle->session_text, "{\"format_version\": 1}");
  EXPECT_EQ(bundle->media.size(), 6u);
  EXPECT_EQ(bundle->media.at("Audio Files/kick.wav"), bytes_of(std::string(5000, 'k')));
  EXPECT_FALSE(bundle->media.contains("audio files/kick.wav"));
  EXPECT_EQ(bundle->media.at("../../etc/passwd"), bytes_of("just a name"));
  EXPECT_EQ(bundle->media.at("b.tssn"), bytes_of("second"));
  EXPECT_TRUE(bundle->media.at("empty.wav").empty());
  EXPECT_TRUE(bundle->media.contains("caf\xCE\x98.wav"));  // not UTF-8: read as code page 437

  Zip only;
  only.entries = {{"x.tssn", kSession}};
  const Bytes only_data = only.build();
  EXPECT_TRUE(read_session_bundle(only_data)->media.empty());
}

TEST(Bundle, RefusesHostileArchivesBeforeInflating) {
  struct Case { const char* why; Zip zip; std::string result; BundleLimits limits = {}; };
  const std::vector<Case> cases = {
      {"no session", Zip{{{"x.TSSN", kSession}, {".tssn", kSession}, {"folder/x.tssn", kSession}, {"..", {}}}}, "no .tssn session inside"},
      {"empty archive", Zip{}, "no .tssn session inside"},
      {"directories only", Zip{{{"a/", {}}, {"b\\", {}}}}, "no .tssn session inside"},
      {"not text", Zip{{{"x.tssn", bytes_of("caf\xE9")}}}, "x.tssn is not text"},
      {"session declared too large", Zip{{{"x.tssn", kSession, false, 0xFFFF, 268435457}}}, "x.tssn is too large to open (over 256 MiB)"},
      {"shared name", Zip{{{"x.tssn", kSession}, {"a.wav", bytes_of("1")}, {"a.wav", bytes_of("2")}}}, "files share a name"},
      {"shared data", Zip{{{"x.tssn", kSession}, {"a.wav", bytes_of("12345")}, {"b.wav", bytes_of("67890"), false, 0xFFFF, -1, 0}}}, "files share data"},
      {"declared count", Zip{{{"x.tssn", kSession}}, 10001}, "too many files"},
      {"declared count through ZIP64", Zip{{{"x.tssn", kSession}}, 20000, true}, "too many files"},
      {"entry above the per-entry cap", Zip{{{"x.tssn", kSession}, {"big.wav", bytes_of("x"), false, 0xFFFF, 1073741825}}}, "too large"},
      {"inflates past its declared size", Zip{{{"x.tssn", kSession}, {"bomb.wav", bytes_of(std::string(100000, 0)), true, 0xFFFF, 1000}}}, "too large"},
      {"archive budget", Zip{{{"x.tssn", kSession}, {"a.wav", bytes_of(std::string(600, 'a')), true}, {"b.wav", bytes_of(std::string(600, 'b')), true}}},
       "too large", BundleLimits{10000, 1000, 268435456}},
      {"unsupported method", Zip{{{"x.tssn", kSession}, {"a.wav", bytes_of("zz"), false, 12}}}, "a.wav: compression method 12 is not supported"},
      {"checksum", Zip{{{"x.tssn", kSession}, {"a.wav", bytes_of("data"), true, 0xFFFF, -1, -1, true}}}, "a.wav: checksum mismatch"},
      {"offset past the end", Zip{{{"x.tssn", kSession}, {"a.wav", bytes_of("data"), false, 0xFFFF, -1, 1 << 30}}}, "a.wav: local file header is missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.zip, c.limits), c.result) << c.why;

  Zip budget_fits;
  budget_fits.entries = {{"x.tssn", kSession}, {"a.wav", bytes_of(std::string(400, 'a')), true}};
  EXPECT_EQ(outcome(budget_fits, BundleLimits{10000, 1000, 268435456}), "ok");
  Zip session_counts;
  session_counts.entries = {{"x.tssn", bytes_of(std::string(990, ' '))}, {"a.wav", bytes_of("0123456789a")}};
  EXPECT_EQ(outcome(session_counts, BundleLimits{10000, 1000, 268435456}), "too large");
}

TEST(Bundle, CountsEntriesAndEndRecords) {
  Zip many;
  many.entries.push_back({"x.tssn", kSession});
  for (int i = 1; i < 10000; ++i) many.entries.push_back({"m" + std::to_string(i), {}});
  EXPECT_EQ(outcome(many), "ok");
  many.entries.push_back({"one-more", {}});
  EXPECT_EQ(outcome(many), "too many files");

  // Sixteen more well-formed end records in the archive comment, plus the real one.
  Zip stray;
  stray.entries = {{"x.tssn", kSession}};
  for (int i = 0; i < 16; ++i) {
    stray.trailing_comment.insert(stray.trailing_comment.end(), {'P', 'K', 5, 6});
    stray.trailing_comment.resize(stray.trailing_comment.size() + 18, 0);
  }
  EXPECT_EQ(outcome(stray), "more than 16 end of central directory records");
  stray.trailing_comment.resize(15 * 22);
  stray.trailing_comment.push_back('!');
  EXPECT_EQ(outcome(stray), "ok");

  // Media that happen to hold end-record signatures, far from the end, don't spoil the bundle.
  Bytes media;
  for (int i = 0; i < 40; ++i) media.insert(media.end(), {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0});
  media.resize(200000, 0);
  Zip signatures;
  signatures.entries = {{"x.tssn", kSession}, {"noise.raw", media}};
  EXPECT_EQ(outcome(signatures), "ok");
}

TEST(Bundle, ErrorTextsOfTheArchiveLayer) {
  using K = ArchiveError::Kind;
  struct Case { ArchiveError e; const char* bundle; const char* alone; };
  const Case cases[] = {
      {{K::NotZip, "bad", "", 0, 0}, "bad", "not a ZIP archive: bad"},
      {{K::TooManyEntries, "", "", 10001, 10000}, "too many files", "the archive declares 10001 entries, more than 10000"},
      {{K::TooManyEndRecords, "", "", 16, 0}, "more than 16 end of central directory records", "more than 16 end of central directory records"},
      {{K::EntryTooLarge, "a.wav", "", 0, 5}, "too large", "a.wav is larger than 5 bytes"},
      {{K::ArchiveFull, "a.wav", "", 0, 9}, "too large", "a.wav does not fit in what is left of the 9 bytes the archive may expand to"},
      {{K::EntryRead, "a.wav", "broken", 0, 0}, "a.wav: broken", "a.wav: broken"},
      {{K::WriteFailed, "disk full", "", 0, 0}, "the ZIP archive could not be written: disk full", "the ZIP archive could not be written: disk full"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(archive_error_text(c.e), c.bundle);
    EXPECT_EQ(archive_error_message(c.e), c.alone);
  }
}

TEST(Bundle, ReadsArchivesWrittenByAnotherZipWriter) {
  struct Case { const char* file; const char* result; std::size_t media; };
  const Case cases[] = {
      {"stored.tssnz", "ok", 1}, {"deflated.tssnz", "ok", 1}, {"zip64.tssnz", "ok", 0}, {"no-session.tssnz", "no .tssn session inside", 0},
  };
  for (const auto& c : cases) {
    std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/../../fuzz/corpus/bundle/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto bundle = read_session_bundle(data);
    EXPECT_EQ(bundle ? std::string("ok") : bundle.error(), c.result) << c.file;
    if (bundle) {
      EXPECT_EQ(bundle->media.size(), c.media) << c.file;
    }
  }
}
