// Builds both friend selectors into the boot scene's pop-ups and registers them.
#pragma once

namespace game::social {
void AddFriendSelectors();
}
