#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

// Something with an opacity: a fading group, a sprite renderer, an image, a
// text. Fades and animator alpha curves act through it, so this module needs
// none of those types. Reads as empty once `owner` (when given) is destroyed.
struct AlphaTarget {
  std::function<float()> get;
  std::function<void(float)> set;
  Ref<Component> owner;
  bool has_owner = false;

  AlphaTarget() = default;
  AlphaTarget(std::function<float()> getter, std::function<void(float)> setter,
              Component* owner_component = nullptr)
      : get(std::move(getter)),
        set(std::move(setter)),
        owner(owner_component),
        has_owner(owner_component != nullptr) {}

  bool alive() const { return set && (!has_owner || owner); }
  explicit operator bool() const { return alive(); }
  float Get() const { return alive() && get ? get() : 1.0f; }
  void Set(float alpha) const {
    if (alive()) set(alpha);
  }
};

// Finds the alpha target of an object (its fading group first, say). The UI
// and graphics types are bound by engine/anim/bindings; the first non-empty
// answer wins. A resolver added again under the same non-null key is ignored,
// so start-up code may install its resolvers more than once.
using AlphaResolver = std::function<AlphaTarget(GameObject&)>;
void AddAlphaResolver(AlphaResolver resolver, const void* key = nullptr);
void ClearAlphaResolvers();
AlphaTarget ResolveAlphaTarget(GameObject& object);

}  // namespace engine
