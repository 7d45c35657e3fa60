#include "svg_model_builder.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "svg_units.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/svg/svg_cascade.hpp"
#include "tessaphon/svg/svg_document_limits.hpp"
#include "tessaphon/svg/svg_style_sheet.hpp"

namespace tessaphon::svg {
namespace {

constexpr std::string_view kModelProperties[] = {"marker", "marker-start", "marker-mid",
                                                 "marker-end", "opacity", "isolation",
                                                 "mix-blend-mode"};

constexpr std::string_view kShapes[] = {"path", "rect", "circle", "ellipse",
                                        "line", "polyline", "polygon"};
constexpr std::string_view kContainers[] = {"g", "a", "svg", "switch"};

bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

class ModelBuilder {
 public:
  ModelBuilder(const SvgDom& dom, float width, float height) : dom_(dom) {
    for (std::uint32_t i = 0; i < dom.elements.size(); ++i)
      if (const std::string* id = find_attribute(*dom.elements[i].element, "id"))
        ids_.try_emplace(*id, i);
    CssWarnings warnings;
    if (auto rules = read_style_sheets(dom, kModelProperties, "", warnings)) rules_ = std::move(*rules);
    viewport_ = {0, 0, width, height};
  }

  std::expected<GuardModel, std::string> build() {
    const xml::XmlElement& root = *dom_.elements[0].element;
    Transform view;
    if (const std::string* box = find_attribute(root, "viewBox")) {
      auto v = parse_number_list(*box);
      if (v && v->size() == 4 && (*v)[2] > 0 && (*v)[3] > 0) {
        view = concat(scale_transform(viewport_.width / (*v)[2], viewport_.height / (*v)[3]),
                      Transform{1, 0, 0, 1, -(*v)[0], -(*v)[1]});
        viewport_ = {(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
      }
    }
    auto content = std::make_unique<GuardGroup>();
    content->transform = view;
    content->absolute = view;
    content->layer_bounds = viewport_;
    const ElementStyle style = style_of(0, {});
    add_children(0, *content, view, inherited(style));
    model_.root.layer_bounds = viewport_;
    model_.root.children.push_back(GuardChild{std::move(content), std::nullopt, std::nullopt});
    if (failed_) return std::unexpected(std::string("the maximum number of SVG elements has been reached"));
    return std::move(model_);
  }

 private:
  // An element's own values do not depend on what it inherits, so they are matched once per
  // element however often references instantiate it, and laid over the inherited values.
  ElementStyle style_of(std::uint32_t element, const ElementStyle& base) {
    auto [own, inserted] = own_styles_.try_emplace(element);
    if (inserted)
      own->second = compute_element_style({}, dom_, element, rules_, kModelProperties, step_count_);
    ElementStyle style = base;
    style.erase("display");
    for (const auto& [name, value] : own->second) style[name] = value;
    return style;
  }

  static ElementStyle inherited(const ElementStyle& style) {
    ElementStyle base;
    for (const char* name : {"fill", "stroke", "visibility"})
      if (auto it = style.find(name); it != style.end()) base.emplace(name, it->second);
    return base;
  }

  static std::string_view value_of(const ElementStyle& style, std::string_view name) {
    auto it = style.find(std::string(name));
    return it == style.end() ? std::string_view{} : std::string_view(it->second);
  }

  std::uint32_t referenced(std::string_view value) const {
    const auto found = url_reference_ids(value);
    if (found.empty()) return kNoElement;
    auto hit = ids_.find(found.front());
    return hit == ids_.end() ? kNoElement : hit->second;
  }

  std::uint32_t href_target(std::uint32_t element) const {
    for (const auto& attribute : dom_.elements[element].element->attributes) {
      if (is_namespace_declaration(attribute.name) || local_part(attribute.name) != "href") continue;
      const std::string_view value = base::trim_unicode_whitespace(attribute.value);
      if (!value.starts_with('#')) return kNoElement;
      auto hit = ids_.find(value.substr(1));
      return hit == ids_.end() ? kNoElement : hit->second;
    }
    return kNoElement;
  }

  bool count_node() {
    if (++nodes_ > kMaxModelNodes) failed_ = true;
    return !failed_;
  }

  float number_attribute(std::uint32_t element, std::string_view name, float fallback,
                         float percent_of) const {
    const std::string* text = find_attribute(*dom_.elements[element].element, name);
    if (text == nullptr) return fallback;
    return parse_length(*text, percent_of).value_or(fallback);
  }

  Transform transform_attribute(std::uint32_t element, std::string_view name) const {
    const std::string* text = find_attribute(*dom_.elements[element].element, name);
    if (text == nullptr) return {};
    return parse_transform(*text).value_or(Transform{});
  }

  void add_children(std::uint32_t parent, GuardGroup& into, const Transform& absolute,
                    const ElementStyle& base) {
    for (std::uint32_t child : dom_.elements[parent].children) {
      if (failed_) return;
      add_element(child, into, absolute, base);
    }
  }

  void add_element(std::uint32_t element, GuardGroup& into, const Transform& parent_absolute,
                   const ElementStyle& base) {
    const DomElement& node = dom_.elements[element];
    const std::string_view name = node.local_name;
    if (!renderer_keeps_element(name)) return;
    const bool shape = is_one_of(name, kShapes);
    const bool text = name == "text";
    const bool use = name == "use";
    if (!shape && !text && !use && !is_one_of(name, kContainers)) return;
    const ElementStyle style = style_of(element, base);
    if (value_of(style, "display") == "none") return;
    if (!count_node()) return;

    auto group = std::make_unique<GuardGroup>();
    group->transform = transform_attribute(element, "transform");
    if (use) {
      group->transform = concat(group->transform,
                                Transform{1, 0, 0, 1, number_attribute(element, "x", 0, viewport_.width),
                                          number_attribute(element, "y", 0, viewport_.height)});
    }
    group->absolute = concat(parent_absolute, group->transform);
    group->layer_bounds = viewport_;
    group->is_text = text;
    if (auto opacity = parse_length(value_of(style, "opacity"), 1.0f)) group->opacity = *opacity;
    group->isolate = value_of(style, "isolation") == "isolate";
    const std::string_view blend = value_of(style, "mix-blend-mode");
    group->normal_blend = blend.empty() || blend == "normal";
    group->clip_path = clip_path(referenced(value_of(style, "clip-path")));
    group->mask = mask(referenced(value_of(style, "mask")));
    add_filters(value_of(style, "filter"), *group);

    const ElementStyle passed_on = inherited(style);
    if (shape || text) {
      GuardPath path;
      const std::string_view visibility = value_of(style, "visibility");
      path.visible = visibility != "hidden" && visibility != "collapse";
      path.absolute = group->absolute;
      path.fill = pattern(referenced(value_of(style, "fill")));
      path.stroke = pattern(referenced(value_of(style, "stroke")));
      group->children.push_back(GuardChild{nullptr, path, std::nullopt});
      for (std::string_view marker_property : {"marker", "marker-start", "marker-mid", "marker-end"})
        add_instance(referenced(value_of(style, marker_property)), *group, group->absolute, {});
      if (text) add_children(element, *group, group->absolute, passed_on);
    } else if (use) {
      add_instance(href_target(element), *group, group->absolute, passed_on);
    } else {
      add_children(element, *group, group->absolute, passed_on);
    }
    into.children.push_back(GuardChild{std::move(group), std::nullopt, std::nullopt});
  }

  // The content of a referenced element drawn in place: a use target, a symbol or a marker.
  void add_instance(std::uint32_t target, GuardGroup& into, const Transform& absolute,
                    const ElementStyle& base) {
    if (target == kNoElement || active_.contains(target)) return;
    active_.insert(target);
    const std::string_view name = dom_.elements[target].local_name;
    if (name == "symbol" || name == "marker") {
      add_children(target, into, absolute, base);
    } else {
      add_element(target, into, absolute, base);
    }
    active_.erase(target);
  }

  std::unique_ptr<GuardGroup> definition_root(std::uint32_t element) {
    auto root = std::make_unique<GuardGroup>();
    root->layer_bounds = viewport_;
    if (!active_.contains(element)) {
      active_.insert(element);
      add_children(element, *root, {}, {});
      active_.erase(element);
    }
    return root;
  }

  const GuardClipPath* clip_path(std::uint32_t element) {
    if (element == kNoElement || dom_.elements[element].local_name != "clipPath") return nullptr;
    if (auto hit = clips_.find(element); hit != clips_.end()) return hit->second;
    GuardClipPath& clip = model_.clip_paths.emplace_back();
    clips_.emplace(element, nullptr);  // a chain that comes back here stops
    clip.root = definition_root(element);
    const ElementStyle style = style_of(element, {});
    clip.clip_path = clip_path(referenced(value_of(style, "clip-path")));
    clips_[element] = &clip;
    return &clip;
  }

  const GuardMask* mask(std::uint32_t element) {
    if (element == kNoElement || dom_.elements[element].local_name != "mask") return nullptr;
    if (auto hit = masks_.find(element); hit != masks_.end()) return hit->second;
    GuardMask& m = model_.masks.emplace_back();
    masks_.emplace(element, nullptr);
    m.root = definition_root(element);
    const ElementStyle style = style_of(element, {});
    m.mask = mask(referenced(value_of(style, "mask")));
    masks_[element] = &m;
    return &m;
  }

  const GuardPattern* pattern(std::uint32_t element) {
    if (element == kNoElement || dom_.elements[element].local_name != "pattern") return nullptr;
    if (auto hit = patterns_.find(element); hit != patterns_.end()) return hit->second;
    GuardPattern& p = model_.patterns.emplace_back();
    patterns_.emplace(element, nullptr);
    const bool user_space = [&] {
      const std::string* units = find_attribute(*dom_.elements[element].element, "patternUnits");
      return units != nullptr && *units == "userSpaceOnUse";
    }();
    // Tiles measured against an object's box are counted against the whole canvas.
    const float w = number_attribute(element, "width", 0, viewport_.width);
    const float h = number_attribute(element, "height", 0, viewport_.height);
    p.tile = {0, 0, user_space ? w : w * viewport_.width, user_space ? h : h * viewport_.height};
    p.transform = transform_attribute(element, "patternTransform");
    // The content may come from the pattern it refers to.
    std::uint32_t content = element;
    std::unordered_set<std::uint32_t> seen{element};
    while (dom_.elements[content].children.empty()) {
      const std::uint32_t next = href_target(content);
      if (next == kNoElement || !seen.insert(next).second) break;
      content = next;
    }
    p.root = definition_root(content);
    patterns_[element] = &p;
    return &p;
  }

  void add_filters(std::string_view value, GuardGroup& group) {
    value = base::trim_unicode_whitespace(value);
    if (value.empty() || value == "none") return;
    while (!value.empty()) {
      const auto open = value.find('(');
      const auto close = value.find(')', open == std::string_view::npos ? 0 : open);
      if (open == std::string_view::npos || close == std::string_view::npos) return;
      const std::string_view function = base::trim_unicode_whitespace(value.substr(0, open));
      const std::string_view args = value.substr(open + 1, close - open - 1);
      if (function == "url") {
        if (const GuardFilter* f = filter(referenced(value.substr(0, close + 1)))) group.filters.push_back(f);
      } else {
        group.filters.push_back(function_filter(function, args));
      }
      value.remove_prefix(close + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == ',')) value.remove_prefix(1);
    }
  }

  // A CSS filter function acts as a one-primitive filter over the whole canvas.
  const GuardFilter* function_filter(std::string_view function, std::string_view args) {
    GuardFilter& f = model_.filters.emplace_back();
    f.region = default_filter_region();
    GuardPrimitive primitive;
    if (function == "blur") {
      primitive.kind = PrimitiveKind::GaussianBlur;
      primitive.x = primitive.y = parse_length(args, viewport_.width).value_or(0);
    } else if (function == "drop-shadow") {
      primitive.kind = PrimitiveKind::DropShadow;
    }
    f.primitives.push_back(primitive);
    return &f;
  }

  Rect default_filter_region() const {
    return {viewport_.x - 0.1f * viewport_.width, viewport_.y - 0.1f * viewport_.height,
            1.2f * viewport_.width, 1.2f * viewport_.height};
  }

  const GuardFilter* filter(std::uint32_t element) {
    if (element == kNoElement || dom_.elements[element].local_name != "filter") return nullptr;
    if (auto hit = filters_.find(element); hit != filters_.end()) return hit->second;
    GuardFilter& f = model_.filters.emplace_back();
    filters_.emplace(element, &f);
    const std::string* units = find_attribute(*dom_.elements[element].element, "filterUnits");
    f.region = default_filter_region();
    if (units != nullptr && *units == "userSpaceOnUse") {
      f.region = {number_attribute(element, "x", f.region.x, viewport_.width),
                  number_attribute(element, "y", f.region.y, viewport_.height),
                  number_attribute(element, "width", f.region.width, viewport_.width),
                  number_attribute(element, "height", f.region.height, viewport_.height)};
    }
    for (std::uint32_t child : dom_.elements[element].children) {
      const std::string_view name = dom_.elements[child].local_name;
      if (!name.starts_with("fe") || !renderer_keeps_element(name)) continue;
      if (!count_node()) return &f;
      f.primitives.push_back(primitive(child, name));
    }
    return &f;
  }

  GuardPrimitive primitive(std::uint32_t element, std::string_view name) {
    const xml::XmlElement& node = *dom_.elements[element].element;
    auto pair = [&](std::string_view attribute) {
      const std::string* text = find_attribute(node, attribute);
      auto values = text ? parse_number_list(*text) : std::nullopt;
      if (!values || values->empty()) return std::pair{0.0f, 0.0f};
      return std::pair{(*values)[0], values->size() > 1 ? (*values)[1] : (*values)[0]};
    };
    GuardPrimitive p;
    if (name == "feBlend") p.kind = PrimitiveKind::Blend;
    else if (name == "feComposite") p.kind = PrimitiveKind::Composite;
    else if (name == "feDisplacementMap") p.kind = PrimitiveKind::DisplacementMap;
    else if (name == "feDropShadow") p.kind = PrimitiveKind::DropShadow;
    else if (name == "feGaussianBlur") {
      p.kind = PrimitiveKind::GaussianBlur;
      std::tie(p.x, p.y) = pair("stdDeviation");
    } else if (name == "feTile") {
      p.kind = PrimitiveKind::Tile;
      const std::string* in = find_attribute(node, "in");
      p.from_source_graphic = in != nullptr && *in == "SourceGraphic";
    } else if (name == "feMorphology") {
      p.kind = PrimitiveKind::Morphology;
      std::tie(p.x, p.y) = pair("radius");
    } else if (name == "feConvolveMatrix") {
      p.kind = PrimitiveKind::ConvolveMatrix;
      const auto [columns, rows] = pair("order");
      p.columns = static_cast<std::uint32_t>(std::clamp(columns, 0.0f, 4294967295.0f));
      p.rows = static_cast<std::uint32_t>(std::clamp(rows, 0.0f, 4294967295.0f));
      if (find_attribute(node, "order") == nullptr) p.columns = p.rows = 3;
    } else if (name == "feTurbulence") {
      p.kind = PrimitiveKind::Turbulence;
      p.octaves = static_cast<std::uint32_t>(
          std::clamp(number_attribute(element, "numOctaves", 1, 1), 0.0f, 4294967295.0f));
    }
    return p;
  }

  const SvgDom& dom_;
  std::unordered_map<std::string_view, std::uint32_t> ids_;
  std::vector<StyleRule> rules_;
  std::uint64_t step_count_ = 0;
  std::unordered_map<std::uint32_t, ElementStyle> own_styles_;
  Rect viewport_;
  GuardModel model_;
  std::unordered_set<std::uint32_t> active_;
  std::unordered_map<std::uint32_t, const GuardClipPath*> clips_;
  std::unordered_map<std::uint32_t, const GuardMask*> masks_;
  std::unordered_map<std::uint32_t, const GuardPattern*> patterns_;
  std::unordered_map<std::uint32_t, const GuardFilter*> filters_;
  std::size_t nodes_ = 0;
  bool failed_ = false;
};

}  // namespace

bool renderer_keeps_element(std::string_view local_name) {
  return local_name != "image" && local_name != "feImage" && local_name != "include";
}

std::expected<GuardModel, std::string> build_guard_model(const SvgDom& dom, float width,
                                                         float height) {
  return ModelBuilder(dom, width, height).build();
}

}  // namespace tessaphon::svg
