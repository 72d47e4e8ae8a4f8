// What the shop adds to the scenes: the purchase and ads services, the shop and the club in the
// boot scene, and the shop, club and rewarded-ad buttons of "Home".
#pragma once

namespace engine {
class Transform;
}

namespace game::shell {
class PopupsWindowManager;
}

namespace game::shop {

// Boot scene, after its windows; `popups` gets the club to open.
void AddShop(shell::PopupsWindowManager* popups);
// Home: "Shop", "VIP Club" and the rewarded-ad button (a web one on the web build).
void AddHomeShopButtons(engine::Transform* canvas);

}  // namespace game::shop
