/*
 * Registers the standard alpha lookup, keyed by a static's fixed address.
 */
#include "engine/anim/bindings/alpha_bindings.h"

namespace engine {

void AddStandardAlphaResolvers() {
  static const char kKey = 0;
  AddAlphaResolver(&StandardAlphaOf, &kKey);
}

}  // namespace engine
