#include "engine/anim/alpha_target.h"

#include <vector>

namespace engine {
namespace {

std::vector<AlphaResolver>& Resolvers() {
  static std::vector<AlphaResolver> resolvers;
  return resolvers;
}

}  // namespace

void AddAlphaResolver(AlphaResolver resolver) {
  if (resolver) Resolvers().push_back(std::move(resolver));
}

void ClearAlphaResolvers() { Resolvers().clear(); }

AlphaTarget ResolveAlphaTarget(GameObject& object) {
  for (const AlphaResolver& resolver : Resolvers()) {
    AlphaTarget target = resolver(object);
    if (target) return target;
  }
  return {};
}

}  // namespace engine
