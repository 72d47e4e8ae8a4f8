#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/input/pointer_event_data.h"

namespace engine {

class Graphic;
class RectTransform;

// The root of a screen-space UI: its rect covers the screen, scaled from a reference resolution
// (match 0 follows the width, 1 the height, log-blended between). Canvases draw above the world
// in sort order and take the pointer before the world. Its object needs a RectTransform (added
// when missing).
//
// Each frame, after LateUpdate, every canvas re-places its rects and runs its layouts; the
// render phase then draws them.
class Canvas : public Component {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  Vector2 reference_resolution() const { return reference_resolution_; }
  void SetReferenceResolution(Vector2 size) { reference_resolution_ = size; }
  float match_width_or_height() const { return match_; }
  void SetMatchWidthOrHeight(float match) { match_ = Clamp01(match); }
  // Off: a constant scale factor instead of following the screen.
  bool scale_with_screen_size() const { return scale_with_screen_; }
  void SetScaleWithScreenSize(bool on) { scale_with_screen_ = on; }
  void SetConstantScaleFactor(float scale) { constant_scale_ = scale; }
  float scale_factor() const { return scale_factor_; }
  int sort_order() const { return sort_order_; }
  void SetSortOrder(int order) { sort_order_ = order; }

  // The canvas rect in canvas units (screen pixels / scale factor).
  Vector2 size() const;

  // Size from the screen, rects re-placed, layouts run.
  void Refresh();
  void Draw(DrawList& list);
  // serial_base orders the hits of canvases with the same sort order (later drawn, in front).
  void Raycast(Vector2 screen_point, std::vector<RaycastResult>& results, uint64_t serial_base = 0);

  // Enabled root canvases, by sort order then enable order.
  static std::vector<Canvas*> RootCanvases();
  // Refreshes every canvas now (layouts that must be right before the frame ends).
  static void ForceUpdateCanvases();

 private:
  Vector2 reference_resolution_{1280, 720};
  float match_ = 0.5f;
  bool scale_with_screen_ = true;
  float constant_scale_ = 1;
  float scale_factor_ = 1;
  int sort_order_ = 0;
};

// A fading group: its alpha multiplies everything below it; with blocks_raycasts off nothing
// below it takes the pointer (the pointer passes to what is behind); with interactable off the
// controls below it ignore input.
class CanvasGroup : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = Clamp01(alpha); }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool blocks_raycasts() const { return blocks_raycasts_; }
  void SetBlocksRaycasts(bool on) { blocks_raycasts_ = on; }
  bool ignore_parent_groups() const { return ignore_parent_groups_; }
  void SetIgnoreParentGroups(bool on) { ignore_parent_groups_ = on; }

  // Whether every group above `object` (itself included) lets its controls be used.
  static bool AllowsInteraction(const GameObject& object);
  // Product of the alphas above `object` (itself included).
  static float AlphaAt(const GameObject& object);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_groups_ = false;
};

// Clips the drawing and the pointer of everything below it to its rect.
class RectMask : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
