#include "tessaphon/engine/catalog/menu_catalog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"

namespace tessaphon::engine {
namespace {

TEST(MenuReference, HasTenMenusOfWellFormedRows) {
  const auto text = menu_reference();
  ASSERT_TRUE(text.ends_with("\n"));
  const auto rows = menu_reference_rows();
  EXPECT_EQ(rows.size(), 512u);
  std::vector<std::pair<std::string, int>> menus;  // in order of first appearance
  std::map<int, int> by_components;
  std::set<std::string_view> distinct;
  for (const auto row : rows) {
    EXPECT_TRUE(distinct.insert(row).second) << row;
    EXPECT_FALSE(row.starts_with(" ") || row.ends_with(" ")) << row;
    int components = 1;
    for (auto at = row.find(" > "); at != std::string_view::npos; at = row.find(" > ", at + 3))
      ++components;
    ++by_components[components];
    const std::string top(row.substr(0, row.find(" > ")));
    if (menus.empty() || menus.back().first != top) menus.emplace_back(top, 0);
    ++menus.back().second;
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"File", 30},  {"Edit", 98},       {"View", 112},   {"Track", 71}, {"Clip", 29},
      {"Event", 32}, {"ZodivOvori", 28}, {"Options", 41}, {"Setup", 19}, {"Window", 52}};
  EXPECT_EQ(menus, expected);
  EXPECT_EQ(by_components, (std::map<int, int>{{2, 166}, {3, 343}, {4, 2}, {5, 1}}));
  // The one row written with an ellipsis character rather than three full stops.
  EXPECT_TRUE(distinct.contains("Edit > Space Clips\u2026"));
}

TEST(MenuCatalogLookup, FixedTablesCallerPairsThenTheCatalogue) {
  const MenuPair desktop[] = {
      {"Edit > Can't Undo", "desktop.undo"},              // cannot override the fixed table
      {"Options > Punch Recording", "desktop.punch"},     // overrides a feature row
      {"Clip > Edit Lock/Unlock", "desktop.edit_lock"},  // overrides the catalogue search
  };
  struct Case {
    const char* row;
    bool with_pairs;
    std::optional<std::string> command;
  };
  const Case cases[] = {
      {"Clip > Rating > 3", false, "clip.rating"},
      {"Clip > Rating > none", false, "clip.rating"},
      {"Track > Change Track Width > 7.1.4", false, "track.change_width"},
      {"Track > Change Track Width > Show / Hide...", false, std::nullopt},
      {"Edit > Automation > Glide to Current", false, "automation.write_range"},
      {"Edit > Automation > Coalesce Pan Guide Automation", false, std::nullopt},
      {"Options > Punch Recording", false, "options.quickpunch"},
      {"File > Send To... > MusicXML", false, "file.send_to_rorureru"},
      // The catalogue search: menu path and title, component by component.
      {"Clip > Edit Lock/Unlock", false, "clip.edit_lock"},
      {"Track > Bypass Inserts > Inserts F-J", false, "track.bypass_inserts_fj"},
      {"Edit > Copy Special > Audio as MIDI", false, "edit.copy_audio_as_midi"},
      // A record without a menu path is found by its title alone, and only so.
      {"Store Plugin State", false, "mix.insert_state"},
      {"Clip > Clip Gain", false, std::nullopt},
      {"Clip Gain", false, "clip.gain"},
      {"Edit Lock/Unlock", false, std::nullopt},
      // Exact bytes only.
      {"Clip > Edit Lock/Unlock ", false, std::nullopt},
      {"clip > edit lock/unlock", false, std::nullopt},
      {"Clip >  Edit Lock/Unlock", false, std::nullopt},
      {"Edit > Can't Undo", true, "edit.undo"},
      {"Options > Punch Recording", true, "desktop.punch"},
      {"Clip > Edit Lock/Unlock", true, "desktop.edit_lock"},
      {"ZodivOvori > Other > Reverse", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto pairs = c.with_pairs ? std::span<const MenuPair>(desktop) : std::span<const MenuPair>();
    EXPECT_EQ(menu_catalog_lookup(c.row, pairs), c.command) << c.row;
  }
}

TEST(MenuCatalogLookup, UnavailableRows) {
  for (const char* row : {"Options > Activate Analog Saturation", "Clip > ARA Plugins > No ARA plug-ins",
                          "Track > ARA Plugins > No ARA plug-ins",
                          "View > Mix Window Views > Analog Saturation", "View > Transport > Tempo Sync"})
    EXPECT_TRUE(menu_item_unavailable(row)) << row;
  for (const char* row : {"Options > Punch Recording", "View > Transport > Tempo Sync ", "", "Clip"})
    EXPECT_FALSE(menu_item_unavailable(row)) << row;
}

TEST(ClassifyHeadless, LongestMatchingKeyWins) {
  const auto rules = headless_rules();
  struct Case {
    const char* row;
    bool served;
    HeadlessClass expected;
  };
  const Case cases[] = {
      {"Edit > Automation > Glide to Current", true, {"yes", std::nullopt, ""}},
      {"Track > Change Track Width > Show / Hide...", false, {"no", "window", "a desktop dialog"}},
      {"Edit > Automation > Coalesce Pan Guide Automation", false,
       {"no", "engine-gap", "automation copies could be commands"}},
      {"Window > Collaboration > Messages", false, {"no", "os", "online collaboration service"}},
      {"Window > Transport", false, {"no", "window", "opens or arranges a desktop window"}},
      {"Window > Sample Library Service", false, {"no", "os", "online sample service"}},
      {"File > Open > Project...", false, {"no", "os", "online project service"}},
      {"File > Open > Project", false, {"unknown", std::nullopt, ""}},
      {"Clip > Loop...", false, {"unknown", std::nullopt, ""}},
      // A prefix key needs the row to go on after it.
      {"View", false, {"unknown", std::nullopt, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_headless(c.row, c.served, rules), c.expected) << c.row;
  EXPECT_EQ(classify_headless("Clip > Loop...", false, {}), (HeadlessClass{"unknown", std::nullopt, ""}));

  // On equal key length the later rule decides.
  const HeadlessRule tie[] = {{"A > ", "no", "os", "first"}, {"A > ", "partial", std::nullopt, "second"}};
  EXPECT_EQ(classify_headless("A > b", false, tie), (HeadlessClass{"partial", std::nullopt, "second"}));
  // Two bytes are too short to be a prefix key.
  const HeadlessRule short_key[] = {{"> ", "no", "os", "short"}};
  EXPECT_EQ(classify_headless("> x", false, short_key).status, "unknown");
}

// The report's figures worked out here from the listing and the lookup, row by row.
struct Expected {
  std::uint64_t implemented = 0, yes = 0, window = 0, os = 0, gap = 0, unknown = 0;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> per_menu;
  std::vector<std::string> missing;
};

Expected expected_figures(std::span<const MenuPair> pairs) {
  Expected e;
  for (const auto row : menu_reference_rows()) {
    auto& menu = e.per_menu[std::string(row.substr(0, row.find(" > ")))];
    ++menu.second;
    const bool engine = menu_catalog_lookup(row, {}).has_value();
    const auto headless = classify_headless(row, engine, headless_rules());
    if (headless.status == "yes") ++e.yes;
    if (headless.status == "unknown") ++e.unknown;
    if (headless.status == "no") {
      e.window += headless.reach == "window";
      e.os += headless.reach == "os";
      e.gap += headless.reach == "engine-gap";
    }
    if (engine || menu_catalog_lookup(row, pairs)) {
      ++e.implemented;
      ++menu.first;
    } else {
      e.missing.emplace_back(row);
    }
  }
  return e;
}

void expect_report(const Json& report, std::span<const MenuPair> pairs) {
  const auto e = expected_figures(pairs);
  const auto total = menu_reference_rows().size();
  EXPECT_EQ(report["total"], total);
  EXPECT_EQ(report["implemented"], e.implemented);
  EXPECT_DOUBLE_EQ(report["percent"].get<double>(),
                   std::round(static_cast<double>(e.implemented) * 1000.0 / static_cast<double>(total)) / 10.0);
  EXPECT_EQ(report["missing"].get<std::vector<std::string>>(), e.missing);
  EXPECT_EQ(report["headless"]["yes"], e.yes);
  EXPECT_EQ(report["headless"]["no"]["window"], e.window);
  EXPECT_EQ(report["headless"]["no"]["os"], e.os);
  EXPECT_EQ(report["headless"]["no"]["engine-gap"], e.gap);
  EXPECT_EQ(report["headless"]["partial"], 0u);
  EXPECT_EQ(report["headless"]["unknown"], e.unknown);
  EXPECT_EQ(report["headless_missing"].size(), total - e.yes);
  ASSERT_EQ(report["per_menu"].size(), e.per_menu.size());
  std::size_t i = 0;
  for (const auto& [menu, counts] : e.per_menu) {  // byte order of the names
    const auto& row = report["per_menu"][i++];
    EXPECT_EQ(row["menu"], menu);
    EXPECT_EQ(row["implemented"], counts.first) << menu;
    EXPECT_EQ(row["total"], counts.second) << menu;
  }
}

TEST(ParityReport, FiguresFollowFromTheListingAndTheLookup) {
  const auto report = parity_report({});
  expect_report(report, {});
  // Without caller pairs, implemented rows are exactly the headless ones.
  EXPECT_EQ(report["implemented"], report["headless"]["yes"]);
  // Keys in byte order, rows in listing order with their classification.
  const auto text = json_text(report);
  EXPECT_TRUE(text.starts_with(R"({"headless":{"no":{"engine-gap":)")) << text.substr(0, 60);
  EXPECT_NE(text.find(R"({"headless":"no","path":"Track > Change Track Width > Show / Hide...",)"
                      R"("reach":"window","why":"a desktop dialog"})"),
            std::string::npos);
  // A row that no command serves and no rule names.
  if (!find_command("edit.cut")) {
    EXPECT_NE(text.find(R"({"headless":"unknown","path":"Edit > Cut","reach":null,"why":""})"),
              std::string::npos);
  }
}

TEST(ParityReport, CallerPairsCountAsImplementedButNotHeadless) {
  std::vector<std::string> rows;
  for (const auto row : menu_reference_rows()) {
    if (row.starts_with("ZodivOvori > ")) rows.emplace_back(row);
  }
  std::vector<MenuPair> pairs;
  for (const auto& row : rows) pairs.push_back({row, "zodivovori.process"});
  const auto plain = parity_report({});
  const auto report = parity_report(pairs);
  expect_report(report, pairs);
  EXPECT_EQ(report["implemented"].get<std::uint64_t>(),
            plain["implemented"].get<std::uint64_t>() + rows.size());
  EXPECT_EQ(report["headless"], plain["headless"]);
  for (const auto& entry : report["headless_missing"]) {
    if (entry["path"].get<std::string>().starts_with("ZodivOvori > ")) {
      EXPECT_EQ(entry["headless"], "no");
      EXPECT_EQ(entry["reach"], "engine-gap");
    }
  }
}

}  // namespace
}  // namespace tessaphon::engine
