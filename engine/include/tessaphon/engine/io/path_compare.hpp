#pragma once
// Comparing paths by their components rather than their bytes.
#include <filesystem>
#include <string_view>

namespace tessaphon::engine {

// True when both paths have the same components: a leading "/" is the root, a leading "." is
// kept, and runs of separators, a trailing separator and later "." components do not count
// ("/a//b/" equals "/a/b", "./a" differs from "a"). Identical bytes short-cut. Allocates nothing.
bool paths_equal(std::string_view a, std::string_view b);
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tessaphon::engine
