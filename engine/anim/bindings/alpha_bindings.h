#pragma once

// Alpha targets and fades for the UI and graphics types: a module of its own, so
// the animation module itself needs neither.

#include "engine/anim/alpha_target.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/gfx/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

inline AlphaTarget AlphaOf(CanvasGroup& group) {
  CanvasGroup* g = &group;
  return AlphaTarget([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, g);
}

// Image, Text and every other graphic: the alpha of its colour.
inline AlphaTarget AlphaOf(Graphic& graphic) {
  Graphic* g = &graphic;
  return AlphaTarget([g] { return g->color().a; },
                     [g](float a) { g->SetColor(g->color().WithAlpha(a)); }, g);
}

inline AlphaTarget AlphaOf(SpriteRenderer& renderer) {
  SpriteRenderer* r = &renderer;
  return AlphaTarget([r] { return r->color().a; },
                     [r](float a) { r->SetColor(r->color().WithAlpha(a)); }, r);
}

inline AlphaTarget AlphaOf(TextRenderer& renderer) {
  TextRenderer* r = &renderer;
  return AlphaTarget([r] { return r->color().a; },
                     [r](float a) { r->SetColor(r->color().WithAlpha(a)); }, r);
}

// An object's own opacity: its fading group, else its graphic, else its sprite
// or text renderer.
inline AlphaTarget StandardAlphaOf(GameObject& object) {
  if (auto* group = object.GetComponent<CanvasGroup>()) return AlphaOf(*group);
  if (auto* graphic = object.GetComponent<Graphic>()) return AlphaOf(*graphic);
  if (auto* sprite = object.GetComponent<SpriteRenderer>()) return AlphaOf(*sprite);
  if (auto* text = object.GetComponent<TextRenderer>()) return AlphaOf(*text);
  return {};
}

// Lets animator alpha curves and Fade(object, ...) find these. The game calls it at
// start-up; calling it again adds nothing.
void AddStandardAlphaResolvers();

inline Tween Fade(CanvasGroup& group, float to, float duration) {
  return TweenRunner::Current().Fade(&group.game_object(), AlphaOf(group), to, duration);
}
inline Tween Fade(Graphic& graphic, float to, float duration) {
  return TweenRunner::Current().Fade(&graphic.game_object(), AlphaOf(graphic), to, duration);
}
inline Tween Fade(SpriteRenderer& renderer, float to, float duration) {
  return TweenRunner::Current().Fade(&renderer.game_object(), AlphaOf(renderer), to, duration);
}
inline Tween Fade(TextRenderer& renderer, float to, float duration) {
  return TweenRunner::Current().Fade(&renderer.game_object(), AlphaOf(renderer), to, duration);
}

}  // namespace engine
