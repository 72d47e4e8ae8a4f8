// Placeholder pictures drawn by the generator: a shape in the item's own colour with the item's
// name on a transparent background, so every item looks different and can be told apart on
// screen. The same inputs give the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/gfx/texture.h"
#include "game/model/catalogue/catalogue.h"

namespace server::content {

// One picture of an item, sized by PictureSizeFor.
std::shared_ptr<engine::Texture2D> DrawItemPicture(const game::model::Item& item,
                                                   const game::model::ItemAsset& asset,
                                                   uint64_t seed);
// A mall's preview picture.
std::shared_ptr<engine::Texture2D> DrawMallPicture(const game::model::Mall& mall, uint64_t seed);

// The colour every picture of a category is filled with, so items of one category look alike
// and categories differ.
engine::Color32 CategoryColour(int32_t category);

// A plain picture for the user interface: a shape (0 rounded box, 1 circle, 2 diamond, 3
// triangle, 4 octagon) in `fill` with a darker rim, and `label` over its middle.
// `font_size` 0 sizes the label by the picture.
std::shared_ptr<engine::Texture2D> DrawPlaceholder(int width, int height, engine::Color32 fill,
                                                   int shape, std::string_view label,
                                                   float font_size = 0);

// Lays `text` into the lower part of the picture (or its middle), dark letters with a light rim.
// Does nothing when the default font cannot be read.
void DrawLabel(engine::Texture2D& texture, std::string_view text, bool centred,
               float font_size = 0);

}  // namespace server::content
