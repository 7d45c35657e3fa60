#include "tessaphon/ui_contract/fonts/font_stack.hpp"

#include <algorithm>
#include <mutex>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/gui/fonts/face_facts.hpp"
#include "tessaphon/ui_contract/fonts/font_defaults.hpp"
#include "tessaphon/ui_contract/fonts/font_scripts.hpp"

namespace tessaphon::ui_contract {
namespace {

// One face on its way into a stack.
struct StackFace {
  std::string name;
  std::shared_ptr<const gui::FontData> data;  // null for placeholders and faces not available
  bool placeholder = false;
  std::optional<std::size_t> catalogue_index;
};

constexpr std::string_view kCjkKeys[] = {"Hani", "Hira", "Kana", "Hang", "Bopo"};

bool is_cjk_key(std::string_view key) { return std::ranges::find(kCjkKeys, key) != std::end(kCjkKeys); }

bool serves_cjk(const ScriptFace& face) {
  return std::ranges::any_of(kCjkKeys, [&](std::string_view k) { return script_list_contains(face.scripts, k); });
}

std::string catalogue_name(const ScriptFace& face) { return face.family + " " + face.style; }

class StackBuilder {
 public:
  explicit StackBuilder(const FontsConfig& config) : config_(config), builtin_(fonts_builtin_families()) {}

  FontSetup build() {
    setup_.locale = config_.locale;
    setup_.cjk_as_is = config_.cjk_as_is;
    setup_.tail_placement = config_.tail_placement;
    auto add_locale = [&](const std::string& tag) {
      setup_.locale_table.emplace_back(tag, script_keys(config_.locale_service.scripts_for_locale(tag)));
    };
    add_locale(config_.locale);
    for (const std::string& tag : config_.extra_locales) add_locale(tag);
    for (std::size_t i = 0; i < config_.catalogue.size(); ++i)
      if (serves_cjk(config_.catalogue[i])) cjk_names_.push_back(catalogue_name(config_.catalogue[i]));
    for (const FontRole& role : roles()) build_role(role);
    if (config_.system_ui) prune_system_ui();
    return std::move(setup_);
  }

 private:
  std::vector<FontRole> roles() const {
    std::vector<FontRole> list{
        {gui::FontFamily::proportional(), std::nullopt, std::nullopt, 400, false},
        {gui::FontFamily::monospace(), std::nullopt, "mono", 400, true},
        {gui::FontFamily::named("signature"), std::nullopt, "signature", 400, false},
    };
    const bool proportional_configured = std::ranges::any_of(config_.faces, [](const FontFace& f) {
      return std::ranges::find(f.families, gui::FontFamily::proportional()) != f.families.end();
    });
    if (!proportional_configured)
      list.push_back({gui::FontFamily::named("semibold"), std::nullopt, std::nullopt, 600, false});
    auto find = [&](const gui::FontFamily& key) {
      return std::ranges::find_if(list, [&](const FontRole& r) { return r.family == key; });
    };
    for (const FontFace& face : config_.faces)
      for (const gui::FontFamily& key : face.families)
        if (find(key) == list.end()) list.push_back({key, std::nullopt, std::nullopt, 400, false});
    for (const FontRole& override_role : config_.role_overrides) {
      if (auto it = find(override_role.family); it != list.end())
        *it = override_role;
      else
        list.push_back(override_role);
    }
    return list;
  }

  std::vector<StackFace> configured_faces(const FontRole& role) const {
    auto listing = [&](const gui::FontFamily& key) {
      std::vector<StackFace> out;
      for (const FontFace& face : config_.faces)
        if (std::ranges::find(face.families, key) != face.families.end())
          out.push_back({face.name, std::make_shared<const gui::FontData>(face.data)});
      return out;
    };
    auto faces = listing(role.family);
    if (faces.empty() && role.family.kind == gui::FontFamily::Kind::Named)
      faces = listing(role.monospace ? gui::FontFamily::monospace() : gui::FontFamily::proportional());
    return faces;
  }

  std::vector<StackFace> builtin_faces(const FontRole& role, bool leave_out_inter) const {
    const auto& families = builtin_.families;
    auto it = role.monospace ? families.find(gui::FontFamily::monospace()) : families.find(role.family);
    if (it == families.end()) it = families.find(gui::FontFamily::proportional());
    std::vector<StackFace> out;
    if (it == families.end()) return out;
    for (const std::string& name : it->second) {
      if (leave_out_inter && (name == "Inter-Regular" || name == "Inter-SemiBold")) continue;
      out.push_back(builtin_face(name));
    }
    return out;
  }

  StackFace builtin_face(const std::string& name) const {
    auto data = builtin_.font_data.find(name);
    return {name, data == builtin_.font_data.end() ? nullptr : data->second};
  }

  StackFace catalogue_face(std::size_t index) const {
    const ScriptFace& entry = config_.catalogue[index];
    gui::FontData data;
    data.bytes = entry.data;
    data.index = entry.index;
    return {catalogue_name(entry), std::make_shared<const gui::FontData>(std::move(data)), false, index};
  }

  void append_fallbacks(std::vector<StackFace>& list, std::string_view key, std::uint8_t variant,
                        std::uint16_t weight, bool skip_han) const {
    for (std::size_t index : font_script_fallbacks(config_, key, variant, weight)) {
      if (skip_han && script_list_contains(config_.catalogue[index].scripts, "Hani")) continue;
      list.push_back(catalogue_face(index));
    }
  }

  bool reserved_elsewhere(const ScriptFace& face) const {
    return face.role_key && (*face.role_key == "mono" || *face.role_key == "signature");
  }

  std::vector<std::size_t> by_penalty(std::uint16_t weight, const auto& accept) const {
    std::vector<std::pair<unsigned, std::size_t>> found;
    for (std::size_t i = 0; i < config_.catalogue.size(); ++i) {
      const ScriptFace& face = config_.catalogue[i];
      if (!accept(face)) continue;
      if (auto penalty = style_fit(face.style, weight)) found.emplace_back(*penalty, i);
    }
    std::ranges::stable_sort(found);
    std::vector<std::size_t> out;
    for (const auto& [penalty, index] : found) out.push_back(index);
    return out;
  }

  void build_role(const FontRole& role) {
    const std::vector<StackFace> configured = configured_faces(role);
    const bool has_configured = !configured.empty();
    const std::vector<StackFace> builtin = builtin_faces(role, has_configured);
    std::vector<StackFace> primary = has_configured ? configured : builtin;
    if (config_.system_ui) {
      if (role.family == gui::FontFamily::proportional())
        primary.insert(primary.begin(), StackFace{"system-ui", nullptr, true});
      if (role.family == gui::FontFamily::named("semibold"))
        primary.insert(primary.begin(), StackFace{"system-ui:semibold", nullptr, true});
    }
    const std::vector<std::string> locale_scripts = setup_.locale_table.front().second;
    const std::uint8_t variant = font_cjk_variant(config_.locale_service, config_.locale);
    auto covered = [&](std::string_view key) {
      if (has_configured) return std::ranges::find(config_.covered_scripts, key) != config_.covered_scripts.end();
      return key == "Latn" || key == "Cyrl" || key == "Grek";
    };
    const bool primary_first = role.monospace || locale_scripts.empty() || covered(locale_scripts.front()) ||
                               is_cjk_key(locale_scripts.front()) || locale_scripts.front() == "Bopo";

    std::vector<StackFace> main;
    if (role.role_key)
      for (std::size_t index : by_penalty(role.weight, [&](const ScriptFace& f) { return f.role_key == role.role_key; }))
        main.push_back(catalogue_face(index));
    if (role.scripts)
      for (const std::string& key : script_keys(*role.scripts)) append_fallbacks(main, key, variant, role.weight, false);
    auto covered_fallbacks = [&] {
      for (const std::string& key : locale_scripts)
        if (covered(key)) append_fallbacks(main, key, variant, role.weight, true);
    };
    auto uncovered_fallbacks = [&] {
      for (const std::string& key : locale_scripts)
        if (!covered(key)) append_fallbacks(main, key, variant, role.weight, false);
    };
    if (primary_first) {
      main.insert(main.end(), primary.begin(), primary.end());
      covered_fallbacks();
      uncovered_fallbacks();
    } else {
      uncovered_fallbacks();
      main.insert(main.end(), primary.begin(), primary.end());
      covered_fallbacks();
    }
    std::vector<StackFace> remainder;
    for (std::size_t i = 1; i < setup_.locale_table.size(); ++i) {
      const auto& [tag, keys] = setup_.locale_table[i];
      if (tag == config_.locale) continue;
      const std::uint8_t extra_variant = font_cjk_variant(config_.locale_service, tag);
      for (const std::string& key : keys)
        if (!covered(key)) append_fallbacks(remainder, key, extra_variant, role.weight, false);
    }
    for (std::size_t index : by_penalty(role.weight, [&](const ScriptFace& f) { return !reserved_elsewhere(f); }))
      remainder.push_back(catalogue_face(index));
    std::vector<StackFace> tail;
    if (config_.tail_placement == 1)
      tail = remainder;
    else
      main.insert(main.end(), remainder.begin(), remainder.end());
    auto emoji = [&](const char* name, const std::optional<gui::FontData>& data) {
      if (data) tail.push_back({name, std::make_shared<const gui::FontData>(*data)});
    };
    emoji("emoji-color", config_.emoji_color);
    emoji("emoji-web", config_.emoji_web);
    if (config_.symbol_face)
      tail.push_back({catalogue_name(*config_.symbol_face), nullptr, true});
    emoji("emoji-monochrome", config_.emoji_monochrome);
    if (has_configured) tail.insert(tail.end(), builtin.begin(), builtin.end());

    for (const auto& [name, keys] : config_.extra_builtin_faces)
      if (std::ranges::find(keys, role.family) != keys.end()) main.push_back(builtin_face(name));

    register_faces(main, role, setup_.definitions.font_data, true);
    register_faces(tail, role, setup_.tail_data, false);
    std::vector<std::string> names;
    for (const StackFace& f : main)
      if (std::ranges::find(names, f.name) == names.end()) names.push_back(f.name);
    for (const std::string& n : names)
      if (std::ranges::find(setup_.used_names, n) == setup_.used_names.end()) setup_.used_names.push_back(n);
    std::vector<std::string> tail_names;
    for (const StackFace& f : tail)
      if (std::ranges::find(names, f.name) == names.end() && std::ranges::find(tail_names, f.name) == tail_names.end())
        tail_names.push_back(f.name);
    setup_.definitions.families[role.family] = std::move(names);
    setup_.tails[role.family] = std::move(tail_names);
    setup_.roles.emplace_back(role.family, role.weight);
  }

  // Pins each face to the role's weight, names weighted faces apart and registers them.
  void register_faces(std::vector<StackFace>& faces, const FontRole& role,
                      std::map<std::string, std::shared_ptr<const gui::FontData>>& into, bool main) {
    for (StackFace& face : faces) {
      if (face.placeholder) continue;
      if (face.data && face.data->bytes && !face.data->bytes->empty()) {
        FaceRecord record{face.name, face.data->bytes, face.data->index, face.data->variations};
        if (font_set_weight_axis(record, role.weight) && role.weight != 400) {
          const std::string weighted = face.name + " @" + std::to_string(role.weight);
          if (!config_.cjk_as_is && std::ranges::find(cjk_names_, face.name) != cjk_names_.end() &&
              std::ranges::find(setup_.weighted_instances, weighted) == setup_.weighted_instances.end())
            setup_.weighted_instances.push_back(weighted);
          auto pinned = std::make_shared<gui::FontData>(*face.data);
          pinned->variations = record.variations;
          face.name = weighted;
          face.data = std::move(pinned);
        }
      }
      if (face.catalogue_index && *face.catalogue_index < config_.catalogue_sources.size() &&
          config_.catalogue_sources[*face.catalogue_index]) {
        const ScriptFace& entry = config_.catalogue[*face.catalogue_index];
        const bool requested = std::ranges::any_of(setup_.requests, [&](const LoadRequest& r) {
          return r.family + " " + r.style == face.name;
        });
        if (!requested)
          setup_.requests.push_back({entry.family, entry.style, entry.scripts, entry.index,
                                     *config_.catalogue_sources[*face.catalogue_index]});
        continue;
      }
      if (!face.data || !face.data->bytes || face.data->bytes->empty()) continue;
      into.try_emplace(face.name, face.data);
    }
    (void)main;
  }

  void prune_system_ui() {
    for (const char* name : {"system-ui", "system-ui:semibold"}) {
      if (setup_.definitions.font_data.contains(name)) continue;
      for (auto& [key, list] : setup_.definitions.families) std::erase(list, name);
    }
  }

  const FontsConfig& config_;
  gui::FontDefinitions builtin_;
  FontSetup setup_;
  std::vector<std::string> cjk_names_;
};

std::u32string_view first_char(std::u32string_view cluster) { return cluster.substr(0, 1); }

}  // namespace

FontSetup font_stack_build(const FontsConfig& config) { return StackBuilder(config).build(); }

std::optional<std::string> resolve_tail_face(const FontSetup& setup, const gui::FontFamily& family,
                                             std::u32string_view cluster) {
  auto tails = setup.tails.find(family);
  if (tails == setup.tails.end()) tails = setup.tails.find(gui::FontFamily::proportional());
  if (tails == setup.tails.end() || cluster.empty()) return std::nullopt;
  for (std::u32string_view wanted : {cluster, first_char(cluster)}) {
    for (const std::string& name : tails->second) {
      auto data = setup.tail_data.find(name);
      if (data == setup.tail_data.end() || !data->second->bytes) continue;
      if (gui::face_covers(*data->second->bytes, data->second->index, wanted)) return name;
    }
  }
  return std::nullopt;
}

void font_setup_commit(const FontSetup& setup, FontSlot& slot) {
  gui::FontDefinitions definitions = setup.definitions;
  for (auto& [key, list] : definitions.families)
    std::erase_if(list, [&](const std::string& n) { return !definitions.font_data.contains(n); });
  definitions.families.try_emplace(gui::FontFamily::proportional());
  definitions.families.try_emplace(gui::FontFamily::monospace());
  fonts_install(slot, std::move(definitions));
  auto shared = std::make_shared<const FontSetup>(setup);
  std::unique_lock lock(slot.lock);
  slot.hooks.tail_resolver = [shared](const gui::FontFamily& family, std::u32string_view cluster) {
    return resolve_tail_face(*shared, family, cluster);
  };
}

}  // namespace tessaphon::ui_contract
