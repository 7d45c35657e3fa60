#include "tessaphon/clap_host/testing/test_plugins.hpp"

#include <dlfcn.h>
#include <stdlib.h>

#include <stdexcept>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::clap_host::testing {

std::filesystem::path clap_test_folder() {
  std::error_code error;
  auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  for (; !folder.empty(); folder = folder.parent_path()) {
    const auto candidate = folder / "clap-test-plugins";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    if (folder == folder.parent_path()) break;
  }
  throw std::runtime_error("the CLAP test plug-ins are not in the build tree");
}

std::filesystem::path clap_test_file() { return clap_test_folder() / "TessaphonTest.clap"; }
std::filesystem::path clap_test_bundle() { return clap_test_folder() / "TessaphonBundle.clap"; }
std::filesystem::path clap_variant(std::string_view name) {
  return clap_test_folder() / "variants" / (std::string(name) + ".clap");
}

clap_test::ClapTestProbe& probe_of(const std::filesystem::path& binary) {
  void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) throw std::runtime_error("cannot open the test module " + binary.string());
  auto probe = reinterpret_cast<clap_test::ProbeFunction>(dlsym(library, clap_test::kProbeSymbol));
  if (probe == nullptr) throw std::runtime_error("the test module has no probe");
  return *probe();
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaphon-clap-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = std::filesystem::canonical(pattern);
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

ScopedClapPath::ScopedClapPath(const std::string& clap_path)
    : old_home_(base::env_bytes("HOME")), old_path_(base::env_bytes("CLAP_PATH")) {
  setenv("HOME", home_.path().c_str(), 1);
  setenv("CLAP_PATH", clap_path.c_str(), 1);
}

ScopedClapPath::~ScopedClapPath() {
  if (old_home_) setenv("HOME", old_home_->c_str(), 1); else unsetenv("HOME");
  if (old_path_) setenv("CLAP_PATH", old_path_->c_str(), 1); else unsetenv("CLAP_PATH");
}

}  // namespace tessaphon::clap_host::testing
