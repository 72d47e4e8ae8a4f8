/*
 * Collects passes and their quads in the order they are added. Items go to the last pass, so a
 * caller starts a pass before adding what belongs in it.
 */
#include "engine/gfx/draw_list.h"

namespace engine {

DrawPass& DrawList::AddPass(std::string name, std::shared_ptr<Texture2D> target, bool clear,
                            Color clear_color) {
  // The returned reference lasts only until the next AddPass or Clear.
  DrawPass& pass = passes_.emplace_back();
  pass.name = std::move(name);
  pass.target = std::move(target);
  pass.clear = clear;
  pass.clear_color = clear_color;
  return pass;
}

void DrawList::Add(DrawItem item) {
  if (passes_.empty()) AddPass("", nullptr, false, Color::Clear());
  passes_.back().items.push_back(std::move(item));
}

void DrawList::AddRect(const Rect& rect, Color color) {
  DrawItem item;
  item.transform = Affine2D::FromRect(rect);
  item.color = color;
  Add(std::move(item));
}

size_t DrawList::item_count() const {
  size_t n = 0;
  for (const DrawPass& pass : passes_) n += pass.items.size();
  return n;
}

}  // namespace engine
