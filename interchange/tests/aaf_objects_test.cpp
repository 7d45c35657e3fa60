// Reading listed AAF objects through a reader that stands in for the compound file.
#include "tessaphon/interchange/aaf_objects.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tessaphon::interchange {
namespace {

// A reader over stored objects that records every path it was asked for.
struct FakeAafFile {
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> stored;
  std::vector<std::string> asked;
  AafObjectRead reader() {
    return [this](std::string_view path) -> std::expected<AafObject, std::string> {
      asked.emplace_back(path);
      const auto found = stored.find(path);
      if (found == stored.end()) return std::unexpected("no object at " + std::string(path));
      return AafObject{std::string(path), found->second};
    };
  }
};

TEST(AafObjects, EntriesAreReadInOrderAndTheFirstFailureStopsTheReading) {
  FakeAafFile file;
  file.stored = {{"/a", {1}}, {"/b", {2, 3}}, {"/d", {4}}, {"/e", {5}}};
  const std::vector<AafEntry> entries = {{"A", "/a"}, {"B", "/b"}, {"C", "/c"}, {"D", "/d"}, {"E", "/e"}};
  const auto failed = read_listed_aaf_objects(file.reader(), entries);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no object at /c");
  EXPECT_EQ(file.asked, (std::vector<std::string>{"/a", "/b", "/c"}));

  file.asked.clear();
  const auto read = read_listed_aaf_objects(file.reader(), {entries[1], entries[0]});
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<AafObject>{{"/b", {2, 3}}, {"/a", {1}}}));
  EXPECT_TRUE(read_listed_aaf_objects(file.reader(), {}).value().empty());
}

}  // namespace
}  // namespace tessaphon::interchange
