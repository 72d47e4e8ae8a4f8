/*
 * Keeps one process-wide list of resolvers and asks them in order of registration until one
 * returns a live target, so earlier entries take precedence.
 */
#include "engine/anim/alpha_target.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

// A function-local static is built on first use, so resolvers can be added even during static
// initialisation.
std::vector<std::pair<AlphaResolver, const void*>>& Resolvers() {
  static std::vector<std::pair<AlphaResolver, const void*>> resolvers;
  return resolvers;
}

}  // namespace

void AddAlphaResolver(AlphaResolver resolver, const void* key) {
  if (!resolver) return;
  if (key != nullptr) {
    for (const auto& entry : Resolvers()) {
      if (entry.second == key) return;
    }
  }
  Resolvers().emplace_back(std::move(resolver), key);
}

void ClearAlphaResolvers() { Resolvers().clear(); }

AlphaTarget ResolveAlphaTarget(GameObject& object) {
  for (const auto& [resolver, key] : Resolvers()) {
    AlphaTarget target = resolver(object);
    if (target) return target;
  }
  return {};
}

}  // namespace engine
