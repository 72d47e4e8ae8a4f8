// A map that walks its entries in the order they were added. Replacing the value of a key keeps
// its place. Keys are integers or enumerations (ids, categories).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace game::model {

template <class K, class V>
requires(std::is_integral_v<K> || std::is_enum_v<K>) class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(const OrderedMap&) = default;
  OrderedMap(OrderedMap&&) noexcept = default;
  // Keys are const in the entries, so assignment swaps whole buffers.
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      OrderedMap copy(other);
      swap(copy);
    }
    return *this;
  }
  OrderedMap& operator=(OrderedMap&& other) noexcept {
    OrderedMap moved(std::move(other));
    swap(moved);
    return *this;
  }
  void swap(OrderedMap& other) noexcept {
    entries_.swap(other.entries_);
    slots_.swap(other.slots_);
  }
  void clear() {
    entries_.clear();
    slots_.clear();
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  value_type& entry(size_t i) { return entries_[i]; }
  const value_type& entry(size_t i) const { return entries_[i]; }

  void reserve(size_t n) {
    entries_.reserve(n);
    if (n * 2 > slots_.size()) Rehash(n * 2);
  }

  V* Find(K key) {
    size_t i = IndexOf(key);
    return i == kNone ? nullptr : &entries_[i].second;
  }
  const V* Find(K key) const {
    size_t i = IndexOf(key);
    return i == kNone ? nullptr : &entries_[i].second;
  }
  bool Contains(K key) const { return IndexOf(key) != kNone; }

  // Throws std::out_of_range for a missing key.
  V& at(K key) {
    V* v = Find(key);
    if (!v) throw std::out_of_range("key not in map");
    return *v;
  }
  const V& at(K key) const {
    const V* v = Find(key);
    if (!v) throw std::out_of_range("key not in map");
    return *v;
  }

  // Adds at the end; a key already present keeps its value and the call returns false.
  bool Insert(K key, V value) {
    size_t slot = SlotFor(key);
    if (slots_[slot] != 0) return false;
    Append(slot, key, std::move(value));
    return true;
  }

  // Replaces the value of a present key in place, or adds the pair at the end.
  V& Set(K key, V value) {
    size_t slot = SlotFor(key);
    if (slots_[slot] != 0) {
      V& v = entries_[slots_[slot] - 1].second;
      v = std::move(value);
      return v;
    }
    return Append(slot, key, std::move(value));
  }

  // The value of key, added at the end default-made when absent.
  V& operator[](K key) {
    size_t slot = SlotFor(key);
    if (slots_[slot] != 0) return entries_[slots_[slot] - 1].second;
    return Append(slot, key, V{});
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  static uint64_t Hash(K key) {
    uint64_t k;
    if constexpr (std::is_enum_v<K>) {
      k = static_cast<uint64_t>(static_cast<std::underlying_type_t<K>>(key));
    } else {
      k = static_cast<uint64_t>(key);
    }
    return k * 0x9E3779B97F4A7C15ull;
  }

  size_t IndexOf(K key) const {
    if (slots_.empty()) return kNone;
    size_t mask = slots_.size() - 1;
    for (size_t s = (Hash(key) >> 20) & mask;; s = (s + 1) & mask) {
      uint32_t v = slots_[s];
      if (v == 0) return kNone;
      if (entries_[v - 1].first == key) return v - 1;
    }
  }

  // The slot holding key, or the empty slot where it would go; grows the table first.
  size_t SlotFor(K key) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Rehash((entries_.size() + 1) * 2);
    size_t mask = slots_.size() - 1;
    for (size_t s = (Hash(key) >> 20) & mask;; s = (s + 1) & mask) {
      uint32_t v = slots_[s];
      if (v == 0 || entries_[v - 1].first == key) return s;
    }
  }

  V& Append(size_t slot, K key, V value) {
    entries_.emplace_back(key, std::move(value));
    slots_[slot] = static_cast<uint32_t>(entries_.size());
    return entries_.back().second;
  }

  void Rehash(size_t min_slots) {
    size_t n = 16;
    while (n < min_slots) n *= 2;
    if (n <= slots_.size()) return;
    slots_.assign(n, 0);
    size_t mask = n - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
      size_t s = (Hash(entries_[i].first) >> 20) & mask;
      while (slots_[s] != 0) s = (s + 1) & mask;
      slots_[s] = static_cast<uint32_t>(i + 1);
    }
  }

  std::vector<value_type> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1; 0 is empty
};

}  // namespace game::model
