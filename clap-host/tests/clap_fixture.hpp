#pragma once
// The fixture of the host's tests: the search pointed at the plain test module only, its probe
// cleared, and instances made from it by short name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "clap_instance.hpp"
#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/clap_host/testing/test_plugins.hpp"

namespace tessaphon::clap_host {

namespace clap_testing = clap_host::testing;

inline std::string test_id(std::string_view name) { return "clap:org.tessaphon.test." + std::string(name); }

class ClapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    clap_rescan_plugins();
    probe = clap_test::ClapTestProbe{};
  }

  std::unique_ptr<ClapInstance> make(std::string_view name) {
    auto instance = instantiate_clap_by_id(test_id(name));
    if (!instance) ADD_FAILURE() << to_text(instance.error());
    return instance ? std::move(*instance) : nullptr;
  }

  // The host record of the plug-in made last, as the plug-in sees it.
  const abi::Host* host() const { return static_cast<const abi::Host*>(probe.last_host); }
  template <class Table>
  const Table* host_table(const char* id) const {
    return static_cast<const Table*>(host()->get_extension(host(), id));
  }

  clap_testing::ScopedClapPath search{clap_testing::clap_test_file().string()};
  clap_test::ClapTestProbe& probe = clap_testing::probe_of(clap_testing::clap_test_file());
};

}  // namespace tessaphon::clap_host
