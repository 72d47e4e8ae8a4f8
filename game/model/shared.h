// Building blocks of the game's records: shared lists and maps, insertion-ordered maps, and members
// that are created empty on their first read.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/io/json/json.h"

namespace game::model {

template <class T>
using Shared = std::shared_ptr<T>;

template <class T>
using List = std::vector<T>;

// A map that iterates in insertion order, as the server's answers and the game's screens expect.
template <class K, class V>
class Map {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  Map() = default;
  Map(std::initializer_list<value_type> entries) {
    for (const auto& entry : entries) insert_or_assign(entry.first, entry.second);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  iterator find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : entries_.begin() + it->second;
  }
  const_iterator find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : entries_.begin() + it->second;
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  size_t count(const K& key) const { return index_.count(key); }

  // Null when absent.
  const V* get(const K& key) const {
    auto it = find(key);
    return it == end() ? nullptr : &it->second;
  }
  V* get(const K& key) {
    auto it = find(key);
    return it == end() ? nullptr : &it->second;
  }

  V& operator[](const K& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return entries_[it->second].second;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  std::pair<iterator, bool> insert_or_assign(K key, V value) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (!added) {
      entries_[it->second].second = std::move(value);
      return {entries_.begin() + it->second, false};
    }
    entries_.emplace_back(std::move(key), std::move(value));
    return {entries_.end() - 1, true};
  }

  void reserve(size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
  }

  // Adds only when the key is new.
  bool insert(K key, V value) {
    if (contains(key)) return false;
    insert_or_assign(std::move(key), std::move(value));
    return true;
  }

  size_t erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return 0;
    size_t position = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + position);
    for (auto& [k, i] : index_) {
      if (i > position) --i;
    }
    return 1;
  }

  friend bool operator==(const Map& a, const Map& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<value_type> entries_;
  std::unordered_map<K, size_t> index_;
};

// A member created empty the first time it is read while absent. Writing nullptr only means that
// the next read creates a new empty one, so a read never yields an absent value.
template <class T>
class OnFirstRead {
 public:
  OnFirstRead() = default;
  OnFirstRead(std::shared_ptr<T> value) : value_(std::move(value)) {}  // NOLINT: plain assignment
  // A copy reads the member, so both copies share one value even when it was not created yet.
  OnFirstRead(const OnFirstRead& other) : value_(other.get()) {}
  OnFirstRead& operator=(const OnFirstRead& other) {
    value_ = other.get();
    return *this;
  }
  OnFirstRead(OnFirstRead&&) noexcept = default;
  OnFirstRead& operator=(OnFirstRead&&) noexcept = default;
  OnFirstRead& operator=(std::shared_ptr<T> value) {
    value_ = std::move(value);
    return *this;
  }

  const std::shared_ptr<T>& get() const {
    if (!value_) value_ = std::make_shared<T>();
    return value_;
  }
  operator const std::shared_ptr<T>&() const { return get(); }  // NOLINT: reads like the value
  T* operator->() const { return get().get(); }
  T& operator*() const { return *get(); }

  // Whether a value is held now, without creating one.
  bool holds_value() const { return value_ != nullptr; }
  std::shared_ptr<T>& storage() { return value_; }

 private:
  mutable std::shared_ptr<T> value_;
};

// A member whose every read gives a new empty value, whatever was written or decoded (switched-off
// features whose data must not reach the screens).
template <class T>
class ReadsEmpty {
 public:
  ReadsEmpty() = default;
  ReadsEmpty(std::shared_ptr<T> value) : written_(std::move(value)) {}  // NOLINT
  ReadsEmpty& operator=(std::shared_ptr<T> value) {
    written_ = std::move(value);
    return *this;
  }
  std::shared_ptr<T> get() const { return std::make_shared<T>(); }
  operator std::shared_ptr<T>() const { return get(); }  // NOLINT
  std::shared_ptr<T>& storage() { return written_; }

 private:
  std::shared_ptr<T> written_;
};

template <class T>
std::shared_ptr<List<T>> MakeList(std::initializer_list<T> values = {}) {
  return std::make_shared<List<T>>(values);
}

}  // namespace game::model

namespace engine::json {

template <class T>
struct Codec<game::model::OnFirstRead<T>> {
  // Fills the created value in place, so holders of the created one see the decoded contents.
  static bool Read(const Value& value, game::model::OnFirstRead<T>& out, ReadContext& context) {
    return ReadNode(DomNode{&value}, out, context);
  }
  template <class Node>
  static bool ReadNode(Node value, game::model::OnFirstRead<T>& out, ReadContext& context) {
    out.get();
    return Codec<std::shared_ptr<T>>::ReadNode(value, out.storage(), context);
  }
  static void Write(JsonWriter& writer, const game::model::OnFirstRead<T>& value) {
    Codec<T>::Write(writer, *value.get());
  }
};

template <class T>
struct Codec<game::model::ReadsEmpty<T>> {
  static bool Read(const Value& value, game::model::ReadsEmpty<T>& out, ReadContext& context) {
    return ReadNode(DomNode{&value}, out, context);
  }
  template <class Node>
  static bool ReadNode(Node value, game::model::ReadsEmpty<T>& out, ReadContext& context) {
    return Codec<std::shared_ptr<T>>::ReadNode(value, out.storage(), context);
  }
  static void Write(JsonWriter& writer, const game::model::ReadsEmpty<T>& value) {
    Codec<T>::Write(writer, *value.get());
  }
};

}  // namespace engine::json
