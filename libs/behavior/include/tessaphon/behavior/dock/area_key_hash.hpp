#pragma once
#include "tessaphon/base/sip_hash.hpp"

namespace tessaphon::behavior::dock {

// The 128-bit hash of a dock area's key record, the same in every run: the record writes its
// fields, in their declared order, into a zero-keyed 128-bit SipHash-1-3.
template <class Key>
  requires requires(const Key& key, base::SipHasher13& hasher) { key.write_to(hasher); }
base::Hash128 dock_area_key_hash(const Key& key) {
  auto hasher = base::SipHasher13::wide(0, 0);
  key.write_to(hasher);
  return hasher.finish128();
}

}  // namespace tessaphon::behavior::dock
