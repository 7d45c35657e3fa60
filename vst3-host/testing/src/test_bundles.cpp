#include "tessaphon/vst3_host/testing/test_bundles.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::vst3_host::testing {

std::filesystem::path test_bundle_folder() {
  std::error_code error;
  auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  for (; !folder.empty(); folder = folder.parent_path()) {
    const auto candidate = folder / "vst3-test-bundles";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    if (folder == folder.parent_path()) break;
  }
  throw std::runtime_error("the test bundles are not in the build tree");
}

std::filesystem::path test_bundle(std::string_view name) {
  return test_bundle_folder() / (std::string(name) + ".vst3");
}

std::filesystem::path test_bundle_binary(std::string_view name) {
  return test_bundle(name) / "Contents" / "x86_64-linux" / (std::string(name) + ".so");
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaphon-vst3-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = std::filesystem::canonical(pattern);
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path make_bundle_copy(const std::filesystem::path& folder, std::string_view name,
                                       std::string_view module) {
  const auto bundle = folder / std::string(name);
  std::string stem(name);
  if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  const auto binary_folder = bundle / "Contents" / "x86_64-linux";
  std::filesystem::create_directories(binary_folder);
  std::filesystem::copy_file(test_bundle_binary(module), binary_folder / (stem + ".so"),
                             std::filesystem::copy_options::overwrite_existing);
  return bundle;
}

ScopedSearchPath::ScopedSearchPath(const std::string& vst3_path)
    : old_home_(base::env_bytes("HOME")), old_path_(base::env_bytes("VST3_PATH")) {
  setenv("HOME", home_.path().c_str(), 1);
  setenv("VST3_PATH", vst3_path.c_str(), 1);
}

ScopedSearchPath::~ScopedSearchPath() {
  if (old_home_) setenv("HOME", old_home_->c_str(), 1); else unsetenv("HOME");
  if (old_path_) setenv("VST3_PATH", old_path_->c_str(), 1); else unsetenv("VST3_PATH");
}

}  // namespace tessaphon::vst3_host::testing
