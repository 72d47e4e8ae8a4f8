#pragma once

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;

// The enabled components of one kind on each object, kept by the components themselves
// (OnEnable adds, OnDisable removes), so per-frame walks over a UI tree look them up by object
// instead of testing every component's type.
template <class T>
class ObjectIndex {
 public:
  static void Add(const GameObject* object, T* component) {
    auto& list = Map()[object];
    if (std::find(list.begin(), list.end(), component) == list.end()) list.push_back(component);
  }
  static void Remove(const GameObject* object, T* component) {
    auto& map = Map();
    auto it = map.find(object);
    if (it == map.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
    if (list.empty()) map.erase(it);
  }
  static T* First(const GameObject* object) {
    auto& map = Map();
    auto it = map.find(object);
    return it == map.end() || it->second.empty() ? nullptr : it->second.front();
  }

 private:
  static std::unordered_map<const GameObject*, std::vector<T*>>& Map() {
    static std::unordered_map<const GameObject*, std::vector<T*>> map;
    return map;
  }
};

}  // namespace engine
