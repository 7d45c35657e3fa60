#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"

namespace tessaphon::engine {

namespace {

// Why rows that no engine command serves cannot run headless, and what they would need.
constexpr HeadlessRule kHeadlessRules[] = {
    {"File > Open > Project...", "no", "os", "online project service"},
    {"File > Open > Sketch...", "no", "engine-gap", "sketch files could be opened by a command"},
    {"File > Dashboard...", "no", "window", "the start dialog"},
    {"File > Start Collaboration...", "no", "os", "online collaboration service"},
    {"File > Import > ", "no", "engine-gap", "the import could be a command"},
    {"File > Export > ", "no", "engine-gap", "the export could be a command"},
    {"File > Sign In", "no", "os", "online account service"},
    {"Edit > Automation > ", "no", "engine-gap", "automation copies could be commands"},
    {"View > ", "no", "window", "shows or hides part of a desktop window"},
    {"Track > Change Track Width > Show / Hide...", "no", "window", "a desktop dialog"},
    {"Track > ARA Plugins > ", "no", "engine-gap", "no plug-in extension host in the engine yet"},
    {"Clip > ARA Plugins > ", "no", "engine-gap", "no plug-in extension host in the engine yet"},
    {"ZodivOvori > ", "no", "engine-gap",
     "offline processing with the plug-ins in dsp/ could be commands"},
    {"Options > Activate Analog Saturation", "no", "engine-gap",
     "the processor could be an engine option"},
    {"Setup > Machine Track Arming Profiles...", "no", "os", "external machine control hardware"},
    {"Window > ", "no", "window", "opens or arranges a desktop window"},
    {"Window > Collaboration > ", "no", "os", "online collaboration service"},
    {"Window > Sample Library Service", "no", "os", "online sample service"},
    {"Window > Automation Service", "no", "os", "third-party automation service"},
};

struct MenuCount {
  std::uint64_t implemented = 0;
  std::uint64_t total = 0;
};

}  // namespace

std::span<const HeadlessRule> headless_rules() { return kHeadlessRules; }

Json parity_report(std::span<const MenuPair> pairs) {
  const auto rows = menu_reference_rows();
  std::map<std::string, MenuCount> per_menu;
  std::uint64_t implemented = 0;
  std::uint64_t yes = 0, partial = 0, unknown = 0;
  std::uint64_t no_window = 0, no_os = 0, no_engine_gap = 0;
  Json missing = Json::array();
  Json headless_missing = Json::array();

  for (const auto row : rows) {
    const auto top = row.substr(0, row.find(" > "));
    MenuCount& count = per_menu[std::string(top)];
    ++count.total;

    const bool found = menu_catalog_lookup(row, {}).has_value();
    const HeadlessClass headless = classify_headless(row, found, kHeadlessRules);
    if (headless.status == "yes") {
      ++yes;
    } else if (headless.status == "partial") {
      ++partial;
    } else if (headless.status == "unknown") {
      ++unknown;
    } else if (headless.status == "no" && headless.reach) {
      if (*headless.reach == "window") ++no_window;
      if (*headless.reach == "os") ++no_os;
      if (*headless.reach == "engine-gap") ++no_engine_gap;
    }
    if (headless.status != "yes") {
      Json entry = Json::object();
      entry["path"] = std::string(row);
      entry["headless"] = std::string(headless.status);
      entry["reach"] = headless.reach ? Json(std::string(*headless.reach)) : Json(nullptr);
      entry["why"] = std::string(headless.why);
      headless_missing.push_back(std::move(entry));
    }

    // The desktop's own pairs count a row as implemented, though they never make it headless.
    const bool counted = found || (!pairs.empty() && menu_catalog_lookup(row, pairs).has_value());
    if (counted) {
      ++implemented;
      ++count.implemented;
    } else {
      missing.push_back(std::string(row));
    }
  }

  Json percent = 0.0;
  if (!rows.empty()) {
    const double share = static_cast<double>(implemented) * 100.0 / static_cast<double>(rows.size());
    percent = json_number(static_cast<double>(base::round_to_i64(share * 10.0)) / 10.0);
  }

  Json menus = Json::array();
  for (const auto& [menu, count] : per_menu) {
    menus.push_back({{"menu", menu}, {"implemented", count.implemented}, {"total", count.total}});
  }

  Json report = Json::object();
  report["total"] = static_cast<std::uint64_t>(rows.size());
  report["implemented"] = implemented;
  report["percent"] = std::move(percent);
  report["per_menu"] = std::move(menus);
  report["missing"] = std::move(missing);
  report["headless"] = {{"yes", yes},
                        {"no", {{"window", no_window}, {"os", no_os}, {"engine-gap", no_engine_gap}}},
                        {"partial", partial},
                        {"unknown", unknown}};
  report["headless_missing"] = std::move(headless_missing);
  return report;
}

std::expected<Json, CommandError> engine_parity_command(Engine&, const Json&) {
  return parity_report({});
}

}  // namespace tessaphon::engine
