#include "tessaphon/engine/io/backup_numbers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

TEST(BackupNumbers, ParsesTheNumberBetweenPrefixAndSuffix) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {"Song backup 3.tssn", 3},
      {"Song backup +7.tssn", 7},
      {"Song backup 0004294967295.tssn", 4294967295u},
      {"Song backup 4294967296.tssn", std::nullopt},
      {"Song backup -1.tssn", std::nullopt},
      {"Song backup .tssn", std::nullopt},
      {"Song backup +.tssn", std::nullopt},
      {"Song backup ++2.tssn", std::nullopt},
      {"Song backup 1 .tssn", std::nullopt},
      {"Song backup 2.tssnz", std::nullopt},
      {"song backup 2.tssn", std::nullopt},
      {"Song backup \xff.tssn", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_numbered_name("Song backup ", ".tssn", c.name), c.number) << c.name;
  // Prefix and suffix may not share bytes.
  EXPECT_EQ(parse_numbered_name("ab", "b", "ab"), std::nullopt);
}

TEST(BackupNumbers, ReadsTheFolder) {
  std::string pattern = (fs::temp_directory_path() / "tessaphon-backups-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  for (const char* name : {"Song backup 3.tssn", "Song backup +7.tssn", "Song backup -1.tssn",
                           "Song backup .tssn", "Song backup 4294967296.tssn", "Song backup 2.txt"})
    std::ofstream(folder / name) << "{}";
  auto numbers = backup_numbers(folder, "Song backup ", ".tssn");
  std::sort(numbers.begin(), numbers.end());  // the listing order is the file system's
  EXPECT_THAT(numbers, ::testing::ElementsAre(3, 7));
  EXPECT_TRUE(backup_numbers(folder / "missing", "Song backup ", ".tssn").empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessaphon::engine
