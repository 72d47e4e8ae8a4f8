// The pictures of the wheel of fashion and the slot machine that ship with the client.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/texture.h"

namespace server::content {

struct NamedPicture {
  std::string name;  // a client resource path, or a picture name inside an atlas
  std::shared_ptr<engine::Texture2D> texture;
};

// "Sprites/WheelOfFashion/...": the disc of 20 sectors, its pointer, the chasing-light dot, the
// prize glow, the moxie and collection icons and one sector icon per reward type.
std::vector<NamedPicture> WheelOfFashionPictures();

// The slot machine's symbol atlas: "Jackpot" and "50Tokens" to "10Tokens".
inline constexpr std::string_view kSlotMachineAtlasResource = "Sprites/SlotMachine/Symbols";
std::vector<NamedPicture> SlotMachineSymbols();
// "Sprites/SlotMachine/...": the machine's body and the glow behind a won picture.
std::vector<NamedPicture> SlotMachinePictures();

}  // namespace server::content
