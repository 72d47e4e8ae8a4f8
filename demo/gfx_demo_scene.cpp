/*
 * Builds a complete scene under one root object: a camera, a tiled floor, randomly varied sprites
 * and two texts. A single generator supplies the random values, so adding, removing or moving a
 * draw changes every sprite that follows. The pictures are computed pixel by pixel once per kind
 * and then shared by the renderers. After building, only the spinners change the scene, by turning
 * their objects each frame.
 */
#include "demo/gfx_demo_scene.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"

namespace engine {
namespace {

// Own generator so the picture does not change when the engine's Random does.
class Lcg {
 public:
  // The seed goes through one step of the generator, so that neighbouring small seeds start from
  // widely separated states. Overflow is intended: unsigned arithmetic wraps modulo 2^64.
  explicit Lcg(uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Returns the upper 31 bits, because the low bits of a generator with a power-of-two modulus
    // repeat after short periods.
    return uint32_t(state_ >> 33);
  }
  // Works in steps of a hundred-thousandth of the span. A remainder of 25000 in Range(-90, 90)
  // gives -90 + 180 * 0.25 = -45.
  float Range(float lo, float hi) { return lo + (hi - lo) * float(Next() % 100000) / 100000.0f; }
  // The upper bound is excluded and must be greater than lo, since the span is used as a divisor.
  // Range(80, 256) yields 80 to 255, which fits a byte.
  int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo)); }

 private:
  uint64_t state_;
};

constexpr int kKinds = 5;

}  // namespace

void Spinner::Update() {
  Transform& t = transform();
  // Scaling by the frame time makes the turn independent of the frame rate: a speed of 90 over
  // 1/60 second adds 1.5 degrees.
  t.SetLocalRotation(t.local_rotation() + speed_ * Engine::Current().time().delta_time());
}

std::shared_ptr<Texture2D> MakeDemoTexture(int kind, int size) {
  auto tex = Texture2D::Create(size, size);
  tex->SetFilterMode(FilterMode::kPoint);
  tex->SetName("demo-" + std::to_string(kind));
  // With an even size the centre falls between the two middle pixels, which keeps the shapes
  // symmetric. Size 32 gives c = 15.5 and r = 16.
  const float c = (size - 1) / 2.0f, r = size / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float dx = x - c, dy = y - c;
      float d = std::sqrt(dx * dx + dy * dy);
      Color32 px;
      switch (kind % kKinds) {
        case 0:  // disc with a soft edge and a highlight
          if (d < r) {
            // Alpha drops only within the last pixel of the radius: with r = 16, d = 15.5 gives
            // 127, while any d up to 15 stays opaque.
            uint8_t edge = uint8_t(std::min(1.0f, (r - d)) * 255);
            uint8_t shade = uint8_t(255 - std::min(200.0f, 160 * d / r));
            px = Color32(shade, shade, shade, edge);
          }
          break;
        case 1:  // framed square, opaque
          px = (x < 3 || y < 3 || x >= size - 3 || y >= size - 3) ? Color32(60, 60, 60, 255)
                                                                  : Color32(230, 230, 230, 255);
          break;
        case 2:  // diamond, half transparent inside
          // Alpha rises from left to right. For the 48-pixel picture of the demo it stays between
          // 140 and 187; x must not exceed 115 or the byte would wrap.
          if (std::fabs(dx) + std::fabs(dy) < r) px = Color32(255, 255, 255, uint8_t(140 + x));
          break;
        case 3:  // checker
          px = ((x / 4 + y / 4) % 2) ? Color32(255, 255, 255, 255) : Color32(90, 90, 90, 255);
          break;
        default:  // ring with a coloured vertical gradient (for greyscale)
          if (d < r && d > r * 0.55f)
            px = Color32(uint8_t(255 * y / size), 80, uint8_t(255 - 255 * y / size), 255);
          break;
      }
      tex->SetPixel32(x, y, px);
    }
  }
  return tex;
}

GameObject* CreateGfxDemo(const GfxDemoOptions& options) {
  if (Graphics* g = Graphics::CurrentOrNull()) {
    g->SetSortingLayers({"Background", "Default", "Foreground"});
  }
  Lcg rng(options.seed);
  GameObject* root = GameObject::Create("GfxDemo");

  GameObject* cam_object = GameObject::Create("DemoCamera", &root->transform());
  cam_object->SetTag("MainCamera");
  cam_object->transform().SetPosition({0, 0, -10});
  auto* camera = cam_object->AddComponent<Camera>();
  camera->SetOrthographicSize(options.view_height / 2);
  camera->SetBackgroundColor(Color::FromBytes(32, 36, 48));

  std::shared_ptr<Sprite> sprites[kKinds];
  for (int k = 0; k < kKinds; ++k) {
    sprites[k] = Sprite::Create(MakeDemoTexture(k, 32 + 8 * k), {0.5f, 0.5f}, 1);
  }

  // A tiled floor strip behind everything.
  GameObject* floor = GameObject::Create("Floor", &root->transform());
  // The centre lies 40 units above the bottom edge and the strip is 80 high, so it rests on that
  // edge. A view height of 720 puts it from -360 to -280.
  floor->transform().SetPosition({0, -options.view_height / 2 + 40, 5});
  auto* floor_renderer = floor->AddComponent<SpriteRenderer>();
  floor_renderer->SetSprite(sprites[3]);
  floor_renderer->SetDrawMode(SpriteDrawMode::kTiled);
  floor_renderer->SetSize({options.view_height * 16 / 9, 80});
  floor_renderer->SetSortingLayerName("Background");
  floor_renderer->SetColor(Color::FromBytes(120, 90, 60));

  // The float is multiplied before the division on purpose, as 8 / 9 alone would be integer zero.
  // A height of 720 gives half extents of 640 and 360.
  const float half_w = options.view_height * 8 / 9, half_h = options.view_height / 2;
  const char* layers[] = {"Background", "Default", "Foreground"};
  for (int i = 0; i < options.sprite_count; ++i) {
    GameObject* go = GameObject::Create("Sprite" + std::to_string(i), &root->transform());
    // The braces guarantee that the draws are made from left to right, so x, y and z take fixed
    // places in the sequence.
    go->transform().SetPosition(
        {rng.Range(-half_w, half_w), rng.Range(-half_h, half_h), rng.Range(0.0f, 4.0f)});
    go->transform().SetLocalRotation(rng.Range(0.0f, 360.0f));
    go->transform().SetLocalScale({rng.Range(0.5f, 1.6f), rng.Range(0.5f, 1.6f), 1});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(sprites[rng.Range(0, kKinds)]);
    r->SetColor(Color::FromBytes(uint8_t(rng.Range(80, 256)), uint8_t(rng.Range(80, 256)),
                                 uint8_t(rng.Range(80, 256)), uint8_t(rng.Range(120, 256))));
    r->SetSortingLayerName(layers[rng.Range(0, 3)]);
    r->SetSortingOrder(rng.Range(-5, 5));
    r->SetGreyscale(rng.Range(0, 10) == 0);
    r->SetFlipX(rng.Range(0, 2) == 0);
    // The speed is drawn only for every fourth sprite, so changing this condition also shifts the
    // values of later sprites.
    if (i % 4 == 0) go->AddComponent<Spinner>(rng.Range(-90.0f, 90.0f));
  }

  GameObject* title = GameObject::Create("Title", &root->transform());
  title->transform().SetPosition({0, half_h - 60, 0});
  auto* title_text = title->AddComponent<TextRenderer>();
  title_text->SetText("Quillora <color=#FFC040>graphics</color> demo");
  title_text->SetFontSize(40);
  title_text->SetSortingLayerName("Foreground");
  // The sprites use orders from -5 to 4, so 100 keeps the text in front of those in the same
  // layer.
  title_text->SetSortingOrder(100);

  GameObject* caption = GameObject::Create("Caption", &root->transform());
  caption->transform().SetPosition({-half_w + 20, -half_h + 100, 0});
  auto* caption_text = caption->AddComponent<TextRenderer>();
  caption_text->SetText(std::to_string(options.sprite_count) +
                        " sprites: <color=red>tinted</color>, <color=lime>rotated</color>, "
                        "<color=#60A0FF>scaled</color>\nthree sorting layers, greyscale, tiling");
  caption_text->SetFontSize(22);
  caption_text->SetAnchor(TextAnchor::kLowerLeft);
  caption_text->SetSortingLayerName("Foreground");
  caption_text->SetSortingOrder(100);
  return root;
}

void RegisterGfxDemoScene(SceneManager& scenes, std::string name, GfxDemoOptions options) {
  // The options are captured by value because the builder can run long after this call has
  // returned.
  scenes.Register(std::move(name), [options](Scene&) { CreateGfxDemo(options); });
}

}  // namespace engine
