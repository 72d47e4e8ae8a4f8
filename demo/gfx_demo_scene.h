#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {

class GameObject;
class SceneManager;
class Texture2D;

// Turns its object at a constant rate (scaled time).
class Spinner : public Component {
 public:
  explicit Spinner(float degrees_per_second) : speed_(degrees_per_second) {}
  void Update() override;

 private:
  float speed_;
};

struct GfxDemoOptions {
  int sprite_count = 300;
  uint64_t seed = 7;
  // World units visible vertically (the camera shows 16:9 around the origin).
  float view_height = 720;
};

// The graphics demo: procedurally made sprites (tinted, rotated, scaled, in
// three sorting layers, some greyscale, one tiled strip) and world text, with
// its own camera. Deterministic for a seed. Returns the root object.
GameObject* CreateGfxDemo(const GfxDemoOptions& options = {});
// Registers the demo as a scene named `name`.
void RegisterGfxDemoScene(SceneManager& scenes, std::string name = "GfxDemo",
                          GfxDemoOptions options = {});
// The demo's sprite pictures, made from code (size x size, point filtered).
std::shared_ptr<Texture2D> MakeDemoTexture(int kind, int size);

}  // namespace engine
