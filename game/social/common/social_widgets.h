// The pieces the social screens are laid out from: a friend's picture, the search row and a
// recycling list of rows.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {
class Button;
class Image;
class InputField;
class RecyclingList;
class Text;
class Transform;
}  // namespace engine

namespace game::shell {
class RemoteImage;
}

namespace game::social {

// Names a list's view for the item it shows now; a pooled view that still carries that name
// gives it up, so a look-up by name finds the view on screen.
void NameListView(engine::GameObject& view, const std::string& name);

struct FriendPicture {
  engine::Image* image = nullptr;  // the picture; its mask is the frame behind it
  shell::RemoteImage* remote = nullptr;
  engine::GameObject* mask = nullptr;
  engine::GameObject* spinner = nullptr;
};
// A square picture `side` units wide whose left edge is `offset` from the parent's left.
FriendPicture BuildFriendPicture(engine::Transform* parent, engine::Vector2 offset, float side);

struct SearchRow {
  engine::InputField* field = nullptr;
  engine::Button* button = nullptr;
};
// "SearchField" and "SearchButton" along the top of `parent`.
SearchRow BuildSearchRow(engine::Transform* parent);

struct ListParts {
  engine::RecyclingList* list = nullptr;
  engine::Text* loading = nullptr;  // a line over the list ("Loading...")
};
// A vertical list "List" of `size` at `offset` from the top of `parent`, rows of `row_size` from
// `row`, one row view per list item.
ListParts BuildFriendList(engine::Transform* parent, engine::Vector2 size, engine::Vector2 offset,
                          float row_size, engine::Prefab row);
// The same, scrolling sideways, each item `cell_size` wide.
engine::RecyclingList* BuildStrip(engine::Transform* parent, std::string_view name,
                                  engine::Vector2 size, engine::Vector2 offset, float cell_size,
                                  engine::Prefab cell);

}  // namespace game::social
