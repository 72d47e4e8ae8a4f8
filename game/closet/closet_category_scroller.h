// The closet's category strip: the sub-categories of the open menu in a recycling list, each a
// `CategoryCell` shown by a `CategoriesScrollerCellView` with its icon from the sub-category
// atlas, the selected one in its highlighted look.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/closet/closet_rules.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RecyclingList;
class SpriteAtlas;
class Text;
class Transform;
}  // namespace engine

namespace game::closet {

class CategoryCell {
 public:
  explicit CategoryCell(int32_t category, bool selected = false)
      : Category(category), selected_(selected) {}
  int32_t Category = 0;
  // One listener slot: the view that shows the cell.
  std::function<void(bool)> SelectedChanged;
  bool Selected() const { return selected_; }
  void SetSelected(bool value);

 private:
  bool selected_ = false;
};

class CategoriesScrollerCellView : public engine::Component {
 public:
  using CategoryCallback = std::function<void(int32_t category)>;

  // Set in the template.
  engine::Button* actionButton = nullptr;
  engine::Image* previewImage = nullptr;
  engine::Text* captionText = nullptr;
  std::shared_ptr<engine::SpriteAtlas> subCategorySpritesAtlas;

  // The icon's name in the sub-category atlas; "" shows none. The selected look adds
  // "Selected".
  static std::string_view GetCategorySpriteName(int32_t category);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void SetData(std::shared_ptr<CategoryCell> cell, CategoryCallback callback);
  const std::shared_ptr<CategoryCell>& cell() const { return _cell; }

 private:
  void ApplySelection();
  void OnTap();

  std::shared_ptr<CategoryCell> _cell;
  CategoryCallback _callback;
  engine::EventToken tap_token_;
};

class ClosetCategoriesScroller : public engine::Component {
 public:
  engine::RecyclingList* list = nullptr;
  std::function<void(int32_t category)> Callback;

  // The menu's categories, `id` selected; a menu without categories gives none.
  void SetData(MenuType menu_type, int32_t id);
  void Reload();
  // Jumps to the row of the category, when it is past the first row.
  void ScrollToIndex(int32_t target);
  void MarkCategoryCellAsSelected(int32_t category);
  const std::vector<std::shared_ptr<CategoryCell>>& data() const { return _data; }
  // The view showing a category now, or nullptr.
  engine::GameObject* CellOf(int32_t category) const;

 private:
  std::vector<std::shared_ptr<CategoryCell>> _data;
};

// The strip, two categories to a row, cells named "CategoryCell <id>".
ClosetCategoriesScroller* BuildClosetCategoriesScroller(engine::Transform* parent);

}  // namespace game::closet
