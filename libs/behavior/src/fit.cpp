#include "tessaphon/behavior/fit.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::behavior {

namespace {

constexpr float kMaxFitLength = 1000000.0F;

float fit_length(float v) { return std::isfinite(v) ? std::clamp(v, 0.0F, kMaxFitLength) : 0.0F; }

// Grouped fitting has no upper bound on lengths; its sums run in doubles.
double group_length(float v) { return std::isfinite(v) && v > 0.0F ? static_cast<double>(v) : 0.0; }

std::vector<float> fit_lengths(std::span<const float> widths) {
  std::vector<float> out(widths.size());
  std::transform(widths.begin(), widths.end(), out.begin(), fit_length);
  return out;
}

float width_at(std::span<const float> w, std::size_t i) { return i < w.size() ? w[i] : 0.0F; }

// What an item takes at the cap: its width, but no less than min(width, m).
float capped(float w, float cap, float m) { return std::min(w, std::max(cap, std::min(w, m))); }

FitResult all_at_full_width(std::span<const float> w) {
  FitResult r;
  for (std::size_t i = 0; i < w.size(); ++i) r.visible.push_back({i, w[i]});
  return r;
}

}  // namespace

std::vector<FitVisible> fit_common_cap(std::span<const float> widths, std::span<const std::size_t> items,
                                       float budget, float min_width) {
  float hi = min_width;
  double sum = 0.0;
  for (const std::size_t i : items) {
    hi = std::max(hi, width_at(widths, i));
    sum += width_at(widths, i);
  }
  float cap = hi;
  if (sum > budget) {
    // A fixed number of bisection steps instead of sorting the widths.
    float lo = min_width;
    for (int step = 0; step < 32; ++step) {
      const float mid = (hi - lo) * 0.5F + lo;
      double load = 0.0;
      for (const std::size_t i : items) load += capped(width_at(widths, i), mid, min_width);
      if (budget >= load)
        lo = mid;
      else
        hi = mid;
    }
    cap = lo;
  }
  std::vector<FitVisible> out;
  out.reserve(items.size());
  float remaining = budget;
  for (const std::size_t i : items) {
    const float given = std::min(capped(width_at(widths, i), cap, min_width), remaining);
    remaining = std::max(remaining - given, 0.0F);
    out.push_back({i, given});
  }
  return out;
}

FitResult fit_shrink_or_overflow(std::span<const float> widths, std::size_t active, bool keep_active, float available,
                                 float min_width, float overflow_control) {
  const std::vector<float> w = fit_lengths(widths);
  available = fit_length(available);
  min_width = fit_length(min_width);
  const std::size_t n = w.size();
  if (n == 0) return {};
  float total = 0.0F;
  for (const float x : w) total += x;
  if (total <= available) return all_at_full_width(w);
  if (n == 1) return {{{0, available}}, {}, 0.0F};
  const std::size_t sel = std::min(active, n - 1);

  FitResult r;
  std::vector<std::size_t> kept;
  std::vector<bool> is_kept(n, false);
  std::vector<FitVisible> kept_widths;
  if (keep_active) {
    float need = w[sel];
    for (std::size_t i = 0; i < n; ++i)
      if (i != sel) need += std::min(w[i], min_width);
    float room = 0.0F;
    if (need <= available) {
      room = available - w[sel];
      for (std::size_t i = 0; i < n; ++i)
        if (i != sel) kept.push_back(i);
    } else {
      r.overflow_width = std::min(fit_length(overflow_control), available);
      room = std::max(available - r.overflow_width - w[sel], 0.0F);
      float running = 0.0F;
      for (std::size_t i = 0; i < n; ++i) {
        if (i == sel) continue;
        running += std::min(w[i], min_width);
        if (running > room) break;
        kept.push_back(i);
      }
    }
    kept_widths = fit_common_cap(w, kept, room, min_width);
    for (const std::size_t i : kept) is_kept[i] = true;
    auto next = kept_widths.begin();
    for (std::size_t i = 0; i < n; ++i) {
      if (i == sel) {
        r.visible.push_back({i, std::min(w[sel], available - r.overflow_width)});
      } else if (is_kept[i]) {
        r.visible.push_back(*next++);
      } else {
        r.overflow.push_back(i);
      }
    }
    return r;
  }

  double minimum = 0.0;
  for (const float x : w) minimum += std::min(x, min_width);
  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  if (minimum <= available) {
    r.visible = fit_common_cap(w, all, available, min_width);
    return r;
  }
  r.overflow_width = std::min(fit_length(overflow_control), available);
  const float room = available - r.overflow_width;
  is_kept[sel] = true;
  float running = std::min(w[sel], min_width);
  for (std::size_t i = 0; i < n; ++i) {
    if (i == sel) continue;
    const float take = std::min(w[i], min_width);
    if (running + take <= room) {
      is_kept[i] = true;
      running += take;
    }
  }
  for (std::size_t i = 0; i < n; ++i) (is_kept[i] ? kept : r.overflow).push_back(i);
  r.visible = fit_common_cap(w, kept, room, min_width);
  return r;
}

FitResult fit_preferred_or_overflow(std::span<const float> widths, std::size_t active,
                                    std::span<const std::uint8_t> preferred, float available, float overflow_control) {
  const std::vector<float> w = fit_lengths(widths);
  available = fit_length(available);
  const std::size_t n = w.size();
  if (n == 0) return {};
  double total = 0.0;
  for (const float x : w) total += x;
  if (total <= available) return all_at_full_width(w);
  if (n == 1) return {{{0, std::min(w[0], available)}}, {}, 0.0F};

  const std::size_t sel = std::min(active, n - 1);
  FitResult r;
  r.overflow_width = std::min(fit_length(overflow_control), available);
  const float rest = available - r.overflow_width;
  const float active_width = std::min(w[sel], rest);
  float room = rest - active_width;
  std::vector<bool> kept(n, false);
  const auto is_preferred = [&](std::size_t i) { return i < preferred.size() && preferred[i] == 1; };
  for (const bool first_pass : {true, false}) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i == sel || is_preferred(i) != first_pass) continue;
      if (w[i] > room) break;
      kept[i] = true;
      room -= w[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i == sel)
      r.visible.push_back({i, active_width});
    else if (kept[i])
      r.visible.push_back({i, w[i]});
    else
      r.overflow.push_back(i);
  }
  return r;
}

GroupFitResult fit_collapse_or_hide(std::span<const GroupFitItem> items, float available, float inner_gap,
                                    float outer_gap, float overflow_control) {
  const double room = group_length(available);
  const double inner = group_length(inner_gap);
  const double outer = group_length(outer_gap);
  const double control = group_length(overflow_control);
  const std::size_t n = items.size();
  std::vector<double> width(n);
  std::vector<bool> shown(n), collapsed(n, false);
  bool any_always_hidden = false;
  for (std::size_t i = 0; i < n; ++i) {
    width[i] = group_length(items[i].width);
    shown[i] = items[i].policy != FitPolicy::AlwaysHide;
    any_always_hidden = any_always_hidden || !shown[i];
  }
  const auto load = [&] {
    double sum = 0.0;
    bool any_shown = false, any_hidden = false;
    std::size_t last = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!shown[i]) {
        any_hidden = true;
        continue;
      }
      if (any_shown) sum += items[last].group == items[i].group ? inner : outer;
      sum += width[i];
      any_shown = true;
      last = i;
    }
    if (any_hidden) sum += control + (any_shown ? inner : 0.0);
    return sum;
  };

  GroupFitResult r;
  if (any_always_hidden || load() > room) {
    while (load() > room) {
      std::size_t i = n;
      while (i > 0 && !(shown[i - 1] && !collapsed[i - 1] && items[i - 1].collapsible)) --i;
      if (i == 0) break;
      collapsed[i - 1] = true;
      width[i - 1] = group_length(items[i - 1].compact_width);
    }
    while (load() > room) {
      std::size_t i = n;
      while (i > 0 && !(shown[i - 1] && items[i - 1].policy == FitPolicy::MayHide)) --i;
      if (i == 0) break;
      shown[i - 1] = false;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    (shown[i] ? r.shown : r.hidden).push_back(i);
    if (shown[i] && collapsed[i]) r.collapsed.push_back(i);
  }
  return r;
}

}  // namespace tessaphon::behavior
