#pragma once
// The test plug-in bundles the build makes, and a scoped environment that points the VST3 search
// at chosen folders only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::vst3_host::testing {

// The folder holding every test bundle of the build tree.
std::filesystem::path test_bundle_folder();
// One built bundle, such as "TessaphonTestPlugins".
std::filesystem::path test_bundle(std::string_view name);
// The shared library inside it.
std::filesystem::path test_bundle_binary(std::string_view name);

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes <folder>/<name> a bundle whose binary is a copy of the given built module.
std::filesystem::path make_bundle_copy(const std::filesystem::path& folder, std::string_view name,
                                       std::string_view module = "TessaphonTestPlugins");

// Sets HOME to an empty folder and VST3_PATH to the given text for its life, then restores both.
class ScopedSearchPath {
 public:
  explicit ScopedSearchPath(const std::string& vst3_path);
  ~ScopedSearchPath();
  ScopedSearchPath(const ScopedSearchPath&) = delete;
  ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

 private:
  TempFolder home_;
  std::optional<std::string> old_home_;
  std::optional<std::string> old_path_;
};

}  // namespace tessaphon::vst3_host::testing
