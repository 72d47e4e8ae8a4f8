/*
 * Checks the avatar snapshot from composition to disk. Solid-colour textures go through
 * ComposeSnapshot and are compared pixel by pixel, while the file tests take a folder from
 * SnapshotFolder and hand it to WriteSnapshot. Both file functions report failure as an empty path
 * plus an error text, and each test works under its own temporary root.
 */
#include "game/closet/closet_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/gfx/texture.h"
#include "engine/io/file_util.h"
#include "tests/support/temp_folder.h"

namespace game::closet {
namespace {

std::shared_ptr<engine::Texture2D> Filled(int width, int height, engine::Color32 colour) {
  auto texture = engine::Texture2D::Create(width, height);
  // Each side is widened before multiplying, so the product is not computed in int.
  std::vector<engine::Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                      colour);
  texture->SetPixels32(pixels);
  texture->Apply();
  return texture;
}

// Where the avatar lands on the background: the lower-left corner of the red square.
TEST(ClosetSnapshotTest, AvatarIsCentredWithHalvesRoundedDown) {
  // Each half is rounded before subtracting: in the last row 6/2 - 3/2 = 3 - 1 = 2, whereas
  // halving the difference, (6 - 3)/2, would give 1.
  struct Case {
    int bg_w, bg_h, av_w, av_h, x, y;
  } cases[] = {
      {6, 6, 2, 2, 2, 2},  // even sizes
      {7, 5, 2, 2, 2, 1},  // odd background: 3 - 1, 2 - 1
      {6, 6, 3, 3, 2, 2},  // odd avatar: 3 - 1
  };
  const engine::Color32 white{255, 255, 255, 255}, red{255, 0, 0, 255};
  for (const Case& c : cases) {
    auto out = ComposeSnapshot(*Filled(c.bg_w, c.bg_h, white), *Filled(c.av_w, c.av_h, red));
    ASSERT_EQ(out->width(), c.bg_w);
    for (int y = 0; y < c.bg_h; ++y) {
      for (int x = 0; x < c.bg_w; ++x) {
        bool inside = x >= c.x && x < c.x + c.av_w && y >= c.y && y < c.y + c.av_h;
        // Red is full in both colours, so green tells them apart: 1 on the background, 0 on the
        // avatar.
        EXPECT_EQ(out->GetPixel(x, y).g < 0.5f, inside)
            << c.bg_w << "x" << c.bg_h << " at " << x << "," << y;
      }
    }
  }
}

TEST(ClosetSnapshotTest, WrittenOwnerOnlyInTheUsersOwnFolder) {
  test_support::TempFolder root;
  std::string error;
  std::filesystem::path folder = SnapshotFolder(root.path(), &error);
  ASSERT_FALSE(folder.empty()) << error;
  std::filesystem::path file = WriteSnapshot(folder, "png bytes", &error);
  ASSERT_FALSE(file.empty()) << error;
  EXPECT_EQ(file.filename(), "shared-img.png");
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second snapshot replaces the first; no temporary file is left beside it.
  ASSERT_FALSE(WriteSnapshot(folder, "newer", &error).empty());
  EXPECT_EQ(*engine::ReadFileToString(file), "newer");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ClosetSnapshotTest, AFolderPlantedByAnotherIsRefused) {
  test_support::TempFolder root;
  // The link needs a real target, so that following it would find an ordinary directory.
  test_support::TempFolder elsewhere;
  std::string error;
  std::filesystem::path expected = SnapshotFolder(root.path(), &error);
  ASSERT_FALSE(expected.empty());
  // The name must be free first, because creating the link throws if it is taken.
  std::filesystem::remove(expected);
  // A link in its place would send the picture wherever it points.
  std::filesystem::create_directory_symlink(elsewhere.path(), expected);
  EXPECT_TRUE(SnapshotFolder(root.path(), &error).empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace game::closet
