#include "tessaphon/theme/contrast.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace tessaphon::theme {
namespace {

using R = ColorRole;

constexpr Backdrop role(ColorRole r) {
  return Backdrop{false, r, 0};
}
constexpr Backdrop fixed(Rgba8 c) {
  return Backdrop{true, ColorRole::None, c};
}

constexpr ColorRole kFocus[] = {R::LineFocus};
constexpr ColorRole kAccentSolid[] = {R::AccentSolid};
constexpr ColorRole kAccentBorder[] = {R::AccentBorder};
constexpr ColorRole kMark[] = {R::LineMark};
constexpr ColorRole kBodyText[] = {R::TextNormal, R::TextMuted, R::TextFaint};
constexpr ColorRole kChromeText[] = {R::TextFaint, R::TextMuted};
constexpr ColorRole kOnSelected[] = {R::TextOnSelected};
constexpr ColorRole kOnInverse[] = {R::TextOnInverse};
constexpr ColorRole kAccentText[] = {R::AccentText};
constexpr ColorRole kOnSoft[] = {R::AccentOnSoft};
constexpr ColorRole kGoodFg[] = {R::GoodFg};
constexpr ColorRole kWarnFg[] = {R::WarnFg};
constexpr ColorRole kBadFg[] = {R::BadFg};
constexpr ColorRole kInfoFg[] = {R::InfoFg};
constexpr ColorRole kOnAccent[] = {R::TextOnAccent};
constexpr ColorRole kOnStrong[] = {R::TextOnStrong};
constexpr ColorRole kOnStatus[] = {R::TextOnStatus};
constexpr ColorRole kStroke[] = {R::OverlayStroke};
constexpr ColorRole kHandleStroke[] = {R::OverlayHandleStroke};
constexpr ColorRole kDataInks[] = {R::DataRed,  R::DataGreen,   R::DataBlue,
                                   R::DataCyan, R::DataMagenta, R::DataYellow};

constexpr Backdrop kSurfaces5[] = {role(R::SurfaceBackground), role(R::SurfacePanel),
                                   role(R::SurfaceChrome), role(R::SurfaceRaised),
                                   role(R::SurfaceSunken)};
constexpr Backdrop kPanels3[] = {role(R::SurfacePanel), role(R::SurfaceRaised),
                                 role(R::SurfaceSunken)};
constexpr Backdrop kMarkOver[] = {role(R::SurfacePanel), role(R::SurfaceRaised),
                                  role(R::SurfaceSunken), role(R::StateHover),
                                  role(R::StatePressed)};
constexpr Backdrop kTextOver[] = {role(R::SurfaceBackground), role(R::SurfacePanel),
                                  role(R::SurfaceChrome),     role(R::SurfaceRaised),
                                  role(R::SurfaceSunken),     role(R::SurfaceControl),
                                  role(R::StateHover),        role(R::StatePressed)};
constexpr Backdrop kChrome[] = {role(R::SurfaceChrome)};
constexpr Backdrop kSelected[] = {role(R::StateSelected), role(R::StateSelectedHover)};
constexpr Backdrop kInverse[] = {role(R::SurfaceInverse)};
constexpr Backdrop kSoft[] = {role(R::AccentSoft)};
constexpr Backdrop kGoodOver[] = {role(R::SurfacePanel), role(R::SurfaceRaised), role(R::GoodBg)};
constexpr Backdrop kWarnOver[] = {role(R::SurfacePanel), role(R::SurfaceRaised), role(R::WarnBg)};
constexpr Backdrop kBadOver[] = {role(R::SurfacePanel), role(R::SurfaceRaised), role(R::BadBg)};
constexpr Backdrop kInfoOver[] = {role(R::SurfacePanel), role(R::SurfaceRaised), role(R::InfoBg)};
constexpr Backdrop kAccentSolids[] = {role(R::AccentSolid), role(R::AccentHover),
                                      role(R::AccentPressed)};
constexpr Backdrop kStrong[] = {role(R::AccentStrong)};
constexpr Backdrop kStrongStates[] = {role(R::AccentStrongHover), role(R::AccentStrongPressed)};
constexpr Backdrop kStatusSolids[] = {
    role(R::GoodSolid), role(R::GoodSolidHover), role(R::GoodSolidPressed),
    role(R::WarnSolid), role(R::WarnSolidHover), role(R::WarnSolidPressed),
    role(R::BadSolid),  role(R::BadSolidHover),  role(R::BadSolidPressed),
    role(R::InfoSolid), role(R::InfoSolidHover), role(R::InfoSolidPressed)};
constexpr Backdrop kBlackAndWhite[] = {fixed(kOpaqueBlack), fixed(kOpaqueWhite)};
constexpr Backdrop kHandleFill[] = {role(R::OverlayHandleFill)};
constexpr Backdrop kSunken[] = {role(R::SurfaceSunken)};

constexpr ContrastMode kRepair = ContrastMode::Repair;
constexpr ContrastMode kTextOn = ContrastMode::TextOn;

const std::array<ContrastRule, 22> kRules = {{
    {kFocus, kSurfaces5, 3.0, 4.5, kRepair},
    {kAccentSolid, kPanels3, 3.0, 4.5, kRepair},
    {kAccentBorder, kPanels3, 0.0, 4.5, kRepair},
    {kMark, kMarkOver, 3.0, 4.5, kRepair},
    {kBodyText, kTextOver, 4.5, 7.0, kRepair},
    {kChromeText, kChrome, 0.0, 3.0, kRepair},
    {kOnSelected, kSelected, 4.5, 7.0, kRepair},
    {kOnInverse, kInverse, 4.5, 7.0, kRepair},
    {kAccentText, kPanels3, 4.5, 7.0, kRepair},
    {kOnSoft, kSoft, 4.5, 7.0, kRepair},
    {kOnSoft, kSoft, 0.0, 7.0, kTextOn},
    {kGoodFg, kGoodOver, 4.5, 7.0, kRepair},
    {kWarnFg, kWarnOver, 4.5, 7.0, kRepair},
    {kBadFg, kBadOver, 4.5, 7.0, kRepair},
    {kInfoFg, kInfoOver, 4.5, 7.0, kRepair},
    {kOnAccent, kAccentSolids, 4.5, 7.0, kTextOn},
    {kOnStrong, kStrong, 4.5, 7.0, kTextOn},
    {kOnStrong, kStrongStates, 4.5, 7.0, kTextOn},
    {kOnStatus, kStatusSolids, 4.5, 7.0, kTextOn},
    {kStroke, kBlackAndWhite, 3.0, 4.5, kRepair},
    {kHandleStroke, kHandleFill, 0.0, 4.5, kRepair},
    {kDataInks, kSunken, 0.0, 4.5, kRepair},
}};

constexpr int kForegroundRepairSteps = 8;
constexpr int kBackdropMoveRounds = 24;

constexpr ColorRole kPlainSurfaces[] = {
    R::SurfaceBackground, R::SurfaceCanvas, R::SurfaceCanvasPattern, R::SurfacePage,
    R::SurfacePanel,      R::SurfaceChrome, R::SurfaceRaised,        R::SurfaceSunken,
    R::SurfaceKnob,       R::SurfaceInverse};

constexpr ColorRole kStateBackdrops[] = {R::StateHover, R::StatePressed, R::StateSelected,
                                         R::StateSelectedHover};

bool is_plain_surface(const Backdrop& b) {
  return !b.is_literal && std::ranges::find(kPlainSurfaces, b.role) != std::end(kPlainSurfaces);
}

Rgba8 opaque(Rgba8 c) {
  return with_alpha(c, 255);
}

ColorRole measured_role(const Backdrop& b) {
  return b.is_literal ? R::OverlayHalo : b.role;
}

double min_ratio(const ColorTokens& palette, Rgba8 color, std::span<const Backdrop> list) {
  const auto worst = min_contrast_over(palette, color, list);
  return worst ? worst->ratio : std::numeric_limits<double>::infinity();
}

struct Enforcer {
  const ContrastContext& context;
  std::size_t rule_index = 0;

  const ContrastRule& rule() const { return kRules[rule_index]; }
  double target() const { return rule().target_in_force(context.high_contrast); }
  bool overridden(ColorRole r) const { return context.overridden->contains(r); }

  bool movable(const Backdrop& b) const {
    if (b.is_literal || overridden(b.role)) return false;
    const RecipeKind kind = role_recipe(b.role, context.variant).kind;
    return kind == RecipeKind::Surface || kind == RecipeKind::Follow;
  }

  bool breaks_other_rule(const ColorTokens& palette, ColorRole moved, Rgba8 proposed) const {
    ColorTokens changed = palette;
    set_theme_color(changed, moved, proposed);
    for (std::size_t index = 0; index <= rule_index; ++index) {
      const ContrastRule& other = kRules[index];
      const auto entry = std::ranges::find_if(
          other.backdrops, [moved](const Backdrop& b) { return !b.is_literal && b.role == moved; });
      if (entry == other.backdrops.end()) continue;
      const double other_target = other.target_in_force(context.high_contrast);
      for (const ColorRole fg : other.foregrounds) {
        const double before = contrast_over(palette, theme_color(palette, fg), *entry);
        const double after = contrast_over(changed, theme_color(changed, fg), *entry);
        if (before >= other_target && !(after >= other_target)) return true;
      }
    }
    return false;
  }

  void adjust_backdrops(ColorTokens& palette, ColorRole foreground) const {
    const Rgba8 fc = theme_color(palette, foreground);
    const Oklch seed = oklab_to_oklch(srgb_to_oklab(context.neutral_seed));
    for (const Backdrop& entry : rule().backdrops) {
      if (!movable(entry)) continue;
      const RoleRecipe recipe = role_recipe(entry.role, context.variant);
      SurfaceAnchor anchor = context.surface_anchor;
      if (recipe.kind == RecipeKind::Follow) {
        if (const auto found = context.base_anchors->find(recipe.role);
            found != context.base_anchors->end()) {
          anchor = found->second;
        }
      }
      if (contrast_over(palette, fc, entry) >= target()) continue;
      const double l0 = srgb_to_oklab(theme_color(palette, entry.role)).l;
      const double l1 = ramp_lightness(anchor.variant, anchor.step) + anchor.offset;
      const double chroma =
          anchor.follows ? anchor.chroma
                         : ramp_chroma_scale(recipe.step) * std::min(seed.c, kNeutralChromaCap);
      const double hue = anchor.follows ? anchor.hue : seed.h;
      const auto candidate = [&](double t) {
        return oklch_to_srgb({std::clamp(l0 + (l1 - l0) * t, 0.0, 1.0), chroma, hue});
      };
      const Rgba8 panel = theme_color(palette, R::SurfacePanel);
      const auto passes = [&](double t) {
        const Rgba8 shown = flatten_over(candidate(t), panel);
        return contrast_ratio(flatten_over(fc, shown), shown) >= target();
      };
      if (!passes(1.0)) continue;
      double low = 0.0;
      double high = 1.0;
      for (int round = 0; round < kBackdropMoveRounds; ++round) {
        const double mid = (low + high) * 0.5;
        if (passes(mid)) {
          high = mid;
        } else {
          low = mid;
        }
      }
      const Rgba8 moved = candidate(high);
      if (breaks_other_rule(palette, entry.role, moved)) continue;
      set_theme_color(palette, entry.role, moved);
    }
  }

  struct Repaired {
    ColorTokens palette;
    std::size_t failures = 0;
  };

  Repaired repair_foreground(const ColorTokens& start, ColorRole foreground,
                             std::span<const Backdrop> list) const {
    ColorTokens work = start;
    std::vector<Rgba8> tried{theme_color(work, foreground)};
    for (int step = 0; step < kForegroundRepairSteps; ++step) {
      const Rgba8 current = theme_color(work, foreground);
      const auto worst = min_contrast_over(work, current, list);
      if (!worst || worst->ratio >= target()) break;
      const Rgba8 repaired = ensure_contrast(opaque(current), worst->color, target());
      if (repaired == current) break;
      set_theme_color(work, foreground, repaired);
      tried.push_back(repaired);
    }
    if (!list.empty() && !(min_ratio(work, theme_color(work, foreground), list) >= target())) {
      const double w = min_ratio(work, kOpaqueWhite, list);
      const double k = min_ratio(work, kOpaqueBlack, list);
      const Rgba8 choice = k <= w ? kOpaqueWhite : kOpaqueBlack;
      if (min_ratio(work, choice, list) >= target()) {
        set_theme_color(work, foreground, choice);
      } else {
        std::vector<Backdrop> plain;
        for (const Backdrop& b : list) {
          if (is_plain_surface(b)) plain.push_back(b);
        }
        Rgba8 best = tried.front();
        double best_ratio = min_ratio(work, best, list);
        const double plain_floor = min_ratio(work, best, plain);
        const auto consider = [&](Rgba8 candidate) {
          const double ratio = min_ratio(work, candidate, list);
          if (ratio > best_ratio && min_ratio(work, candidate, plain) >= plain_floor) {
            best = candidate;
            best_ratio = ratio;
          }
        };
        for (std::size_t index = 1; index < tried.size(); ++index) consider(tried[index]);
        consider(kOpaqueWhite);
        consider(kOpaqueBlack);
        set_theme_color(work, foreground, best);
      }
    }
    adjust_backdrops(work, foreground);
    const Rgba8 final_color = theme_color(work, foreground);
    std::size_t failures = 0;
    for (const Backdrop& b : rule().backdrops) {
      if (!(contrast_over(work, final_color, b) >= target())) ++failures;
    }
    return {work, failures};
  }

  std::size_t audit_failures(const ColorTokens& palette) const {
    std::size_t failures = 0;
    const auto measures =
        audit_contrast(palette, std::span<const ContrastRule>(kRules).first(rule_index + 1),
                       context.high_contrast);
    for (const ContrastMeasure& m : measures) {
      if (m.ratio < m.target) ++failures;
    }
    return failures;
  }

  void text_on_repair(ColorTokens& palette, ColorRole foreground) const {
    const Rgba8 current = theme_color(palette, foreground);
    if (min_ratio(palette, current, rule().backdrops) >= target()) return;
    Rgba8 first;
    if (current == kOpaqueWhite || current == kOpaqueBlack) {
      first = current;
    } else {
      std::vector<ColorRole> over;
      for (const Backdrop& b : rule().backdrops) over.push_back(measured_role(b));
      first = evaluate_dependent_recipe(RoleRecipe{.kind = RecipeKind::BestText, .over = over},
                                        palette, *context.derived);
    }
    const Rgba8 second = first == kOpaqueWhite ? kOpaqueBlack : kOpaqueWhite;
    const auto attempt = [&](Rgba8 candidate) {
      ColorTokens copy = palette;
      set_theme_color(copy, foreground, candidate);
      for (const Backdrop& entry : rule().backdrops) {
        const ColorRole backdrop = measured_role(entry);
        if (overridden(backdrop) && !context.high_contrast) continue;
        const Backdrop as_role = role(backdrop);
        if (contrast_over(copy, candidate, as_role) >= target()) continue;
        const Rgba8 shown =
            flatten_over(theme_color(copy, backdrop), theme_color(copy, R::SurfacePanel));
        set_theme_color(copy, backdrop, ensure_contrast(shown, opaque(candidate), target()));
      }
      return copy;
    };
    // Outside high contrast a hand-set text colour is left as written: only the derived solids
    // under it move.
    if (overridden(foreground) && !context.high_contrast) {
      palette = attempt(current);
      return;
    }
    ColorTokens with_first = attempt(first);
    ColorTokens with_second = attempt(second);
    palette = audit_failures(with_second) < audit_failures(with_first) ? with_second : with_first;
  }

  void strong_refresh(ColorTokens& palette) const {
    for (const Backdrop& entry : rule().backdrops) {
      if (entry.is_literal || overridden(entry.role)) continue;
      const RoleRecipe recipe = role_recipe(entry.role, context.variant);
      if (recipe.kind == RecipeKind::Strong || recipe.kind == RecipeKind::StrongState) {
        set_theme_color(palette, entry.role,
                        evaluate_dependent_recipe(recipe, palette, *context.derived));
      }
    }
  }

  void run(ColorTokens& palette) const {
    strong_refresh(palette);
    if (rule().mode == ContrastMode::TextOn) {
      for (const ColorRole fg : rule().foregrounds) text_on_repair(palette, fg);
      return;
    }
    for (const ColorRole fg : rule().foregrounds) {
      if (overridden(fg) && !context.high_contrast) {
        adjust_backdrops(palette, fg);
        continue;
      }
      Repaired chosen = repair_foreground(palette, fg, rule().backdrops);
      if (chosen.failures > 0) {
        std::vector<Backdrop> fixed_only;
        for (const Backdrop& b : rule().backdrops) {
          if (!movable(b)) fixed_only.push_back(b);
        }
        Repaired alternative = repair_foreground(palette, fg, fixed_only);
        if (alternative.failures < chosen.failures) chosen = alternative;
      }
      palette = chosen.palette;
      if (!context.high_contrast) continue;
      for (const Backdrop& entry : rule().backdrops) {
        if (entry.is_literal ||
            std::ranges::find(kStateBackdrops, entry.role) == std::end(kStateBackdrops)) {
          continue;
        }
        const Rgba8 color = theme_color(palette, fg);
        if (contrast_over(palette, color, entry) >= target()) continue;
        const Rgba8 shown =
            flatten_over(theme_color(palette, entry.role), theme_color(palette, R::SurfacePanel));
        const Rgba8 proposal = ensure_contrast(shown, opaque(color), target());
        if (!breaks_other_rule(palette, entry.role, proposal)) {
          set_theme_color(palette, entry.role, proposal);
        }
      }
    }
  }
};

}  // namespace

std::span<const ContrastRule> contrast_rules() {
  return kRules;
}

Rgba8 backdrop_color(const ColorTokens& palette, const Backdrop& backdrop) {
  if (backdrop.is_literal)
    return flatten_over(theme_color(palette, R::OverlayHalo), backdrop.literal);
  return flatten_over(theme_color(palette, backdrop.role), theme_color(palette, R::SurfacePanel));
}

double contrast_over(const ColorTokens& palette, Rgba8 foreground, const Backdrop& backdrop) {
  const Rgba8 under = backdrop_color(palette, backdrop);
  return contrast_ratio(flatten_over(foreground, under), under);
}

std::optional<WorstBackdrop> min_contrast_over(const ColorTokens& palette, Rgba8 foreground,
                                               std::span<const Backdrop> backdrops) {
  std::optional<WorstBackdrop> worst;
  for (const Backdrop& b : backdrops) {
    const Rgba8 under = backdrop_color(palette, b);
    const double ratio = contrast_ratio(flatten_over(foreground, under), under);
    if (!worst || ratio < worst->ratio) worst = WorstBackdrop{ratio, under};
  }
  return worst;
}

std::vector<ContrastMeasure> audit_contrast(const ColorTokens& palette,
                                            std::span<const ContrastRule> rules,
                                            bool high_contrast) {
  std::vector<ContrastMeasure> measures;
  for (const ContrastRule& rule : rules) {
    const double target = rule.target_in_force(high_contrast);
    for (const ColorRole fg : rule.foregrounds) {
      const std::size_t first = measures.size();
      const Rgba8 color = theme_color(palette, fg);
      for (const Backdrop& b : rule.backdrops) {
        const double ratio = contrast_over(palette, color, b);
        const ColorRole key = measured_role(b);
        const auto same =
            std::find_if(measures.begin() + static_cast<std::ptrdiff_t>(first), measures.end(),
                         [key](const ContrastMeasure& m) { return m.backdrop == key; });
        if (same == measures.end()) {
          measures.push_back({ratio, target, fg, key});
        } else if (ratio < same->ratio) {
          same->ratio = ratio;
        }
      }
    }
  }
  return measures;
}

void enforce_contrast(ColorTokens& palette, const ContrastContext& context) {
  for (std::size_t index = 0; index < kRules.size(); ++index) {
    Enforcer{context, index}.run(palette);
  }
}

}  // namespace tessaphon::theme
