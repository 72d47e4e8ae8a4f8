/*
 * Renders the demo scene and compares the frame with a stored PNG, pixel by pixel and with no
 * tolerance, then checks that two renders in one process agree. Both tests go through the same
 * render helper, which builds a fresh engine each time so that no state carries over between
 * frames.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "demo/gfx_demo_scene.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture.h"

// Regenerate after an intended change with:
//   QUILLORA_UPDATE_GOLDEN=1 build/<dir>/tests/engine/gfx/engine_gfx_tests --gtest_filter='Golden*'
namespace engine {
namespace {

const std::string kGolden =
    std::string(QUILLORA_SOURCE_DIR) + "/tests/engine/gfx/golden/demo_scene.png";

std::shared_ptr<Texture2D> RenderDemo() {
  Engine engine;
  GraphicsOptions options;
  options.screen_width = 640;
  options.screen_height = 360;
  Graphics graphics(engine, options);
  CreateGfxDemo();
  // Eight fixed steps bring the scene to 0.25 seconds, independent of how fast the machine is.
  for (int i = 0; i < 8; ++i) engine.Tick(1.0f / 32.0f);
  auto copy = Texture2D::Create(640, 360);
  // Copied because graphics and engine end with this function, and the result must not depend on
  // them.
  copy->SetPixels32(graphics.RasteriseScreenNow()->GetPixels32());
  return copy;
}

// A file that cannot be opened gives an empty vector, which then shows up as a null image in the
// test.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GoldenImageTest, DemoSceneMatchesByteForByte) {
  auto frame = RenderDemo();
  // Only the presence of the variable counts, so setting it to 0 also rewrites the image.
  if (std::getenv("QUILLORA_UPDATE_GOLDEN")) {
    std::vector<uint8_t> png = frame->EncodeToPNG();
    std::ofstream(kGolden, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Reported as skipped, since a run that writes the reference has compared nothing.
    GTEST_SKIP() << "golden image written to " << kGolden;
  }
  auto golden = Texture2D::FromImage(ReadFile(kGolden));
  ASSERT_NE(golden, nullptr) << "missing " << kGolden;
  // The sizes must match before the loop below uses one index for both pixel lists.
  ASSERT_EQ(golden->width(), frame->width());
  ASSERT_EQ(golden->height(), frame->height());
  std::vector<Color32> want = golden->GetPixels32(), got = frame->GetPixels32();
  size_t differing = 0;
  for (size_t i = 0; i < want.size(); ++i) differing += want[i] != got[i] ? 1 : 0;
  if (differing) {
    // Goes to the build directory, so a failing run leaves the reference image untouched.
    std::string out = std::string(QUILLORA_BINARY_DIR) + "/demo_scene_actual.png";
    std::vector<uint8_t> png = frame->EncodeToPNG();
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    ADD_FAILURE() << differing << " pixels differ; this run's frame is " << out;
  }
}

TEST(GoldenImageTest, DemoSceneIsDeterministic) {
  auto a = RenderDemo();
  auto b = RenderDemo();
  EXPECT_EQ(a->GetPixels32(), b->GetPixels32());
}

}  // namespace
}  // namespace engine
