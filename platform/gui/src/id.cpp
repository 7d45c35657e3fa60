#include "tessaphon/gui/id.hpp"

#include <bit>

namespace tessaphon::gui {

namespace {

constexpr std::uint64_t kStartState = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kTextTag = 0x74;
constexpr std::uint64_t kNumberTag = 0x6e;

// A full-avalanche 64-bit mix (the finaliser of splitmix64).
constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

constexpr std::uint64_t absorb(std::uint64_t state, std::uint64_t word) {
  return mix(state ^ (word + 0x9e3779b97f4a7c15ULL + std::rotl(state, 17)));
}

Id nonzero(std::uint64_t h) {
  return Id{h == 0 ? 1 : h};
}

}  // namespace

IdHasher::IdHasher() : state_(kStartState) {}

IdHasher& IdHasher::text(std::string_view text) {
  // The length goes in first, so ("ab", "c") and ("a", "bc") differ.
  state_ = absorb(state_, kTextTag ^ (static_cast<std::uint64_t>(text.size()) << 8));
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    for (std::size_t b = 0; b < 8; ++b)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i + b])) << (8 * b);
    state_ = absorb(state_, word);
  }
  if (i < text.size()) {
    std::uint64_t word = 0;
    for (std::size_t b = 0; i + b < text.size(); ++b)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i + b])) << (8 * b);
    state_ = absorb(state_, word);
  }
  return *this;
}

IdHasher& IdHasher::number(std::uint64_t number) {
  state_ = absorb(absorb(state_, kNumberTag), number);
  return *this;
}

IdHasher& IdHasher::optional_number(std::optional<std::uint64_t> number) {
  state_ = absorb(state_, number ? 1 : 0);
  if (number) state_ = absorb(state_, *number);
  return *this;
}

std::uint64_t IdHasher::finish() const {
  return mix(state_);
}

Id IdHasher::child_of(Id parent) const {
  return id_combine(parent, finish());
}

Id IdHasher::id() const {
  return nonzero(finish());
}

Id id_combine(Id parent, std::uint64_t child_hash) {
  return nonzero(mix(parent.value ^ std::rotl(child_hash, 29) ^ 0x632be59bd9b4e019ULL));
}

Id id_from_str(std::string_view text) {
  return IdHasher().text(text).id();
}

Id id_with_str(Id parent, std::string_view text) {
  return IdHasher().text(text).child_of(parent);
}

}  // namespace tessaphon::gui
