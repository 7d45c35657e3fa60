#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tessaphon/ui_contract/fonts/font_defaults.hpp"
#include "tessaphon/ui_contract/fonts/system_fonts.hpp"

namespace tessaphon::ui_contract {
namespace {

namespace fs = std::filesystem;
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A folder with a fake fc-match on PATH; each test writes the script's answer.
class FakeFcMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fonts-probe-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // The script records its arguments, one a line, and prints `answer`.
  void answer(const std::string& shell_body) {
    const fs::path script = dir_ / "fc-match";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << (dir_ / "args").string() << "\n"
                          << shell_body << "\n";
    chmod(script.c_str(), 0755);
  }
  std::string recorded_args() {
    std::ifstream in(dir_ / "args");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string file(const std::string& name, std::uint64_t size, std::string_view head) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << head;
    fs::resize_file(path, size);
    return path.string();
  }
  fs::path dir_;
  std::string old_path_;
};

TEST_F(FakeFcMatch, UsesFontconfigsAnswerOnlyWhenItHolds) {
  const std::string fallback = file("fallback.ttf", 8, "fallback");
  const std::string big = file("big.ttf", kMaxSystemFontBytes + 1, "true");
  const std::string not_font = file("text.ttf", 16, "hello world text");
  struct Case {
    const char* what;
    std::string script;
    std::optional<std::string> language;
    std::optional<std::uint32_t> index;  // nothing: the fallback file answered
  };
  const std::string dejavu = kDejaVu;
  const Case cases[] = {
      {"a plain answer", "printf '" + dejavu + "\\n3\\nen\\n'", std::nullopt, 3},
      {"a variable instance", "printf '" + dejavu + "\\n65536\\n'", std::nullopt, 0},
      {"a plus sign", "printf ' " + dejavu + " \\r\\n+2\\n'", std::nullopt, 2},
      {"the wanted language listed", "printf '" + dejavu + "\\n1\\nen|ko\\n'", "ko", 1},
      {"the wanted language missing", "printf '" + dejavu + "\\n1\\nja|zh-cn\\n'", "ko", std::nullopt},
      {"a file over 64 MiB", "printf '" + big + "\\n0\\n'", std::nullopt, std::nullopt},
      {"not a font file", "printf '" + not_font + "\\n0\\n'", std::nullopt, std::nullopt},
      {"a failing exit", "printf '" + dejavu + "\\n0\\n'; exit 1", std::nullopt, std::nullopt},
      {"no index line", "printf '" + dejavu + "\\n'", std::nullopt, std::nullopt},
      {"an index with letters", "printf '" + dejavu + "\\n1x\\n'", std::nullopt, std::nullopt},
      {"output past 64 KiB", "head -c 70000 /dev/zero | tr '\\0' a", std::nullopt, std::nullopt},
      {"a child that never ends", "exec sleep 1000", std::nullopt, std::nullopt},
  };
  FcMatchRun run;
  run.timeout = std::chrono::milliseconds(300);
  for (const Case& c : cases) {
    answer(c.script);
    const FaceQuery query{"sans-serif:lang=ko", c.language, {{dir_.string() + "/missing.ttf", 5}, {fallback, 7}}};
    const auto found = fc_match_query(query, true, run);
    ASSERT_TRUE(found) << c.what;
    if (c.index) {
      EXPECT_EQ(found->index, *c.index) << c.what;
      EXPECT_GT(found->bytes->size(), 100000u) << c.what;
    } else {
      EXPECT_EQ(found->index, 7u) << c.what;
      EXPECT_EQ(found->bytes->size(), 8u) << c.what;
    }
  }
  // The pattern reaches the program as one argument, never through a shell.
  answer("exit 1");
  fc_match_query({"sans-serif; touch " + dir_.string() + "/owned", std::nullopt, {}}, true, run);
  EXPECT_EQ(recorded_args(), "--format=%{file}\\n%{index}\\n%{lang}\\n\nsans-serif; touch " +
                                 dir_.string() + "/owned\n");
  EXPECT_FALSE(fs::exists(dir_ / "owned"));
}

TEST_F(FakeFcMatch, SwitchedOffRunsNothingAndReadsNothing) {
  answer("touch " + (dir_ / "ran").string() + "; printf '" + std::string(kDejaVu) + "\\n0\\n'");
  EXPECT_FALSE(fc_match_query({"sans-serif", std::nullopt, {{kDejaVu, 0}}}, false));
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

gui::FontDefinitions base_definitions() {
  gui::FontDefinitions definitions;
  definitions.families[gui::FontFamily::proportional()] = {"Inter-Regular", "Ubuntu-Light"};
  definitions.families[gui::FontFamily::monospace()] = {"Hack"};
  return definitions;
}

std::vector<std::string> family(const gui::FontDefinitions& d, const gui::FontFamily& key) {
  auto it = d.families.find(key);
  return it == d.families.end() ? std::vector<std::string>{{"<missing>"}} : it->second;
}

TEST_F(FakeFcMatch, ProbeAddsFacesAndAliases) {
  using V = std::vector<std::string>;
  FcMatchRun run;
  run.timeout = std::chrono::milliseconds(2000);
  // Regular and Chinese found; bold and Korean not.
  answer("case \"$2\" in sans-serif) printf '" + std::string(kDejaVu) +
         "\\n0\\n' ;; *zh-cn) printf '" + std::string(kDejaVu) + "\\n0\\nzh-cn\\n' ;; *) exit 1 ;; esac");
  std::vector<FaceQuery> queries = system_face_queries();
  for (FaceQuery& q : queries) q.fallback.clear();
  FontSlot slot;
  install_system_fonts(slot, true, base_definitions(), queries, run);
  const gui::FontDefinitions& d = slot.definitions;
  EXPECT_EQ(family(d, gui::FontFamily::proportional()), (V{"system-regular", "Inter-Regular", "Ubuntu-Light", "system-han"}));
  EXPECT_EQ(family(d, gui::FontFamily::named("bold")), (V{"system-regular", "Inter-Regular", "Ubuntu-Light", "system-han"}));
  EXPECT_EQ(family(d, gui::FontFamily::monospace()), (V{"Hack", "system-han"}));
  EXPECT_EQ(family(d, gui::FontFamily::named("signature")), family(d, gui::FontFamily::proportional()));
  EXPECT_EQ(family(d, gui::FontFamily::named("semibold")), family(d, gui::FontFamily::named("bold")));
  EXPECT_TRUE(d.font_data.contains("system-han"));
  EXPECT_FALSE(d.font_data.contains("system-hangul"));
  EXPECT_EQ(slot.registry->faces.size(), 2u);  // only faces with data: system-regular, system-han

  FontSlot off;
  gui::FontDefinitions with_signature = base_definitions();
  with_signature.families[gui::FontFamily::named("signature")] = {"Kept"};
  install_system_fonts(off, false, with_signature, queries, run);
  EXPECT_EQ(family(off.definitions, gui::FontFamily::named("bold")), (V{"Inter-Regular", "Ubuntu-Light"}));
  EXPECT_EQ(family(off.definitions, gui::FontFamily::named("semibold")), (V{"Inter-Regular", "Ubuntu-Light"}));
  EXPECT_EQ(family(off.definitions, gui::FontFamily::named("signature")), V{"Kept"});
  EXPECT_TRUE(off.definitions.font_data.empty());
}

TEST(FontInstall, InstallingDuringAPassAsksForADiscard) {
  FontSlot slot;
  fonts_install(slot, {});
  EXPECT_FALSE(slot.discard_asked);
  slot.pass_counter = 1;
  fonts_install(slot, {});
  EXPECT_TRUE(slot.discard_asked);
  EXPECT_EQ(slot.installs, 2u);
}

TEST(FontDefaults, BuiltinFacesDecodeIntoTheirFamilies) {
  using V = std::vector<std::string>;
  const gui::FontDefinitions d = fonts_builtin_families();
  EXPECT_EQ(d.font_data.size(), 4u);
  for (const char* name : {"Inter-Regular", "Inter-SemiBold", "Hack", "Ubuntu-Light"}) {
    ASSERT_TRUE(d.font_data.contains(name)) << name;
    EXPECT_GT(d.font_data.at(name)->bytes->size(), 100000u) << name;
  }
  EXPECT_EQ(family(d, gui::FontFamily::proportional()), (V{"Inter-Regular", "Ubuntu-Light", "tessaphon-icons"}));
  EXPECT_EQ(family(d, gui::FontFamily::monospace()), (V{"Hack", "Ubuntu-Light", "tessaphon-icons"}));
  EXPECT_EQ(family(d, gui::FontFamily::named("semibold")), (V{"Inter-SemiBold", "Ubuntu-Light", "tessaphon-icons"}));
  // Bytes are decoded once and shared by every definitions value.
  EXPECT_EQ(fonts_builtin_families().font_data.at("Hack")->bytes, d.font_data.at("Hack")->bytes);
}

}  // namespace
}  // namespace tessaphon::ui_contract
