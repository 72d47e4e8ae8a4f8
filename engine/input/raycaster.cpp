/*
 * Keeps one process-wide list of raycaster pointers, which it does not own, and merges the hits of
 * all of them into one list sorted front first.
 */
#include "engine/input/raycaster.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Raycaster*>& List() {
  static std::vector<Raycaster*> list;
  return list;
}
}  // namespace

// Each key counts only when all earlier ones tie: a hit of priority 10 at distance 50 is in front
// of one of priority 0 at distance 1.
bool RaycastInFront(const RaycastResult& a, const RaycastResult& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.sorting_layer != b.sorting_layer) return a.sorting_layer > b.sorting_layer;
  if (a.sorting_order != b.sorting_order) return a.sorting_order > b.sorting_order;
  return a.serial > b.serial;
}

void RaycasterRegistry::Add(Raycaster* raycaster) {
  auto& list = List();
  if (std::find(list.begin(), list.end(), raycaster) == list.end()) list.push_back(raycaster);
}

void RaycasterRegistry::Remove(Raycaster* raycaster) {
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), raycaster), list.end());
}

const std::vector<Raycaster*>& RaycasterRegistry::all() { return List(); }

void RaycasterRegistry::RaycastAll(const PointerEventData& data,
                                   std::vector<RaycastResult>& results) {
  // Raycasters only append, so hits of an earlier query must go first.
  results.clear();
  // A raycaster may (un)register while casting; walk a copy.
  std::vector<Raycaster*> casters = List();
  for (Raycaster* caster : casters) caster->Raycast(data, results);
  std::stable_sort(results.begin(), results.end(), RaycastInFront);
}

}  // namespace engine
