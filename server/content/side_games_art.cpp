/*
 * Draws the wheel's and the slot machine's pictures and pairs each with the name it ships under.
 * The disc and the glows are computed pixel by pixel here; the pointer, icons and symbols come
 * from DrawPlaceholder. The public functions only assemble lists, so adding a picture means adding
 * an entry.
 */
#include "server/content/side_games_art.h"

#include <algorithm>
#include <cmath>

#include "server/content/placeholder_art.h"

namespace server::content {

namespace {

constexpr float kPi = 3.14159265358979f;

// 20 wedges around the centre, the first centred at 9 degrees left of straight up (the wheel
// turns its sectors to 9 - 18 i degrees), with a gold rim.
std::shared_ptr<engine::Texture2D> DrawWheelDisc(int size) {
  auto texture = engine::Texture2D::Create(size, size);
  const engine::Color32 wedges[] = {
      {214, 64, 140, 255}, {250, 214, 90, 255}, {92, 110, 200, 255}, {250, 244, 250, 255}};
  // The centre lies between pixels when the size is even: 1100 gives a centre of 549.5 and a
  // radius of 550.
  float c = (static_cast<float>(size) - 1) / 2;
  float radius = static_cast<float>(size) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float dx = static_cast<float>(x) - c;
      // A larger y counts as higher up: the angle below is 0 where dx is 0 and dy is positive.
      float dy = static_cast<float>(y) - c;
      float r = std::sqrt(dx * dx + dy * dy);
      if (r > radius) {
        texture->SetPixel32(x, y, {0, 0, 0, 0});
        continue;
      }
      // The rim is the outer 18 pixels, for a size of 1100 the distances from 532 to 550.
      if (r > radius - 18) {
        texture->SetPixel32(x, y, {200, 160, 40, 255});
        continue;
      }
      // Degrees counter-clockwise from straight up; sector i spans -18 i .. 18 - 18 i.
      float from_up = std::fmod(std::atan2(-dx, dy) * 180 / kPi + 360.0f, 360.0f);
      // Adding 18 to 360 keeps the value positive and puts 0 to 18 degrees in sector 0: 9 gives
      // 369, then 9, so sector 0; 27 gives 351, so sector 19. The last remainder keeps the index
      // below 20.
      int sector = static_cast<int>(std::fmod(378.0f - from_up, 360.0f) / 18) % 20;
      // 20 is a multiple of 4, so the colours also alternate where sector 19 meets sector 0.
      engine::Color32 colour = wedges[sector % 4];
      // The hub, 70 pixels in radius, covers the points of the wedges.
      if (r < 70) colour = {200, 160, 40, 255};
      texture->SetPixel32(x, y, colour);
    }
  }
  return texture;
}

// A round spot that fades outwards. The size must be above 1, because half of size - 1 is the
// divisor.
std::shared_ptr<engine::Texture2D> DrawGlow(int size, engine::Color32 colour) {
  auto texture = engine::Texture2D::Create(size, size);
  float c = (static_cast<float>(size) - 1) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
      float t = std::clamp(1 - std::sqrt(dx * dx + dy * dy) / c, 0.0f, 1.0f);
      engine::Color32 pixel = colour;
      // Squaring makes the fade steeper: halfway out t is 0.5 and alpha is 63. The alpha passed in
      // is replaced.
      pixel.a = static_cast<uint8_t>(255 * t * t);
      texture->SetPixel32(x, y, pixel);
    }
  }
  return texture;
}

}  // namespace

std::vector<NamedPicture> WheelOfFashionPictures() {
  const std::string base = "Sprites/WheelOfFashion/";
  std::vector<NamedPicture> pictures = {
      {base + "Wheel", DrawWheelDisc(1100)},
      {base + "Pointer", DrawPlaceholder(110, 130, {200, 40, 60}, 3, "")},
      {base + "Dot", DrawPlaceholder(36, 36, {255, 246, 200}, 1, "")},
      {base + "Glow", DrawGlow(256, {255, 226, 120, 255})},
      {base + "Moxie", DrawPlaceholder(128, 128, {255, 170, 40}, 4, "5 star", 26)},
      {base + "CollectionUnlock", DrawPlaceholder(128, 128, {120, 200, 120}, 2, "Unlocked", 22)},
  };
  struct Sector {
    const char* type;
    engine::Color32 colour;
    const char* label;
  };
  // The type completes the picture's name, while the label is only drawn: "Mojo" gives
  // "SectorMojo" with "Moxie" written on it.
  const Sector kSectors[] = {
      {"MallCredits", {70, 180, 90}, "C"},     {"MallDollars", {236, 190, 40}, "$"},
      {"FreeSpin", {150, 90, 210}, "Spin"},    {"Whammy", {120, 120, 130}, "X"},
      {"Mojo", {255, 170, 40}, "Moxie"},       {"Collection", {120, 200, 120}, "Coll."},
      {"Stockroom", {90, 160, 220}, "Stock"},  {"MysteryGift", {214, 64, 140}, "?"},
      {"PremiumGift", {232, 190, 50}, "Gift"},
  };
  for (const Sector& sector : kSectors) {
    pictures.push_back({base + "Sector" + sector.type,
                        DrawPlaceholder(96, 96, sector.colour, 1, sector.label, 30)});
  }
  return pictures;
}

std::vector<NamedPicture> SlotMachineSymbols() {
  std::vector<NamedPicture> symbols = {
      {"Jackpot", DrawPlaceholder(240, 240, {232, 190, 50}, 4, "JACKPOT", 40)}};
  const engine::Color32 kTokenColours[] = {
      {235, 100, 160}, {214, 64, 140}, {190, 70, 170}, {160, 90, 200}, {120, 110, 210}};
  // Counts down from 50 to 10 in tens, one step per token colour, so the bound must match the
  // colour table.
  for (int i = 0; i < 5; ++i) {
    std::string tokens = std::to_string(50 - 10 * i);
    symbols.push_back(
        {tokens + "Tokens", DrawPlaceholder(240, 240, kTokenColours[i], 1, tokens + " T", 56)});
  }
  return symbols;
}

// These names are full resource paths, unlike the bare symbol names above.
std::vector<NamedPicture> SlotMachinePictures() {
  return {{"Sprites/SlotMachine/Glow", DrawGlow(256, {255, 236, 150, 255})},
          {"Sprites/SlotMachine/Arm", DrawPlaceholder(60, 220, {200, 40, 60}, 0, "")}};
}

}  // namespace server::content
