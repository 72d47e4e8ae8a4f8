/*
 * Builds an avatar as one object tree: the root carries the animator, the dressing component and,
 * if the rig has a tap area, a collider, with the body rig and the two pet drawers as children.
 * The root is inactive while the parts are made and linked, and is switched on last, so the
 * components wake with their fields filled. The pets reach the catalogue and the bundle loader
 * through the avatar's dressing component. A missing rig ends the work before an object is
 * created, while a missing animator only logs a warning.
 */
#include "game/avatar/instantiate_avatar.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/gfx/graphics.h"
#include "game/avatar/pet_dressing_controller.h"

namespace game::avatar {

DressingController* InstantiateAvatar(engine::Transform* parent, const AvatarOptions& options) {
  std::shared_ptr<const RigData> rig = RigData::Load(options.rig_path);
  if (!rig) return nullptr;
  // Pets draw in a layer of their own, over the scene's default layer.
  if (engine::Graphics* graphics = engine::Graphics::CurrentOrNull()) {
    std::vector<std::string> layers = graphics->sorting_layers();
    // The name is looked for first, so a second avatar does not add the layer again.
    if (std::find(layers.begin(), layers.end(), "Pet") == layers.end()) {
      layers.push_back("Pet");
      graphics->SetSortingLayers(std::move(layers));
    }
  }
  engine::GameObject* root = engine::GameObject::Create(options.name, parent);
  // The components wake once everything below is in place.
  root->SetActive(false);
  engine::GameObject* rig_object = engine::GameObject::Create("Body", &root->transform());
  auto* body = rig_object->AddComponent<BodyController>();
  body->Bind(BuildRig(*rig, &rig_object->transform()));

  auto* animator = root->AddComponent<engine::Animator>();
  if (!animator->SetController(options.animator_path))
    engine::LogWarning("avatar animator " + options.animator_path + " not found");
  engine::BoxCollider* tap = nullptr;
  if (rig->tap_area) {
    tap = root->AddComponent<engine::BoxCollider>();
    tap->SetCenter(rig->tap_area->center);
    tap->SetSize(rig->tap_area->size);
  }

  auto* dressing = root->AddComponent<DressingController>();
  dressing->pieceTemplate = PieceTemplate(*rig);
  dressing->isUserAvatar = options.is_user_avatar;
  dressing->animator = animator;
  dressing->tapArea = tap;
  dressing->bodyController = body;
  dressing->catalogue = options.catalogue;
  dressing->requestAssetBundle = options.request_asset_bundle;

  auto pet_setup = [&](PetDressingController* pet) {
    // The callback keeps the dressing pointer by value and asks it at each call, so a pet uses the
    // catalogue the avatar has at that moment.
    pet->catalogue = [dressing]() { return dressing->Catalogue(); };
    pet->requestAssetBundle = [dressing](std::shared_ptr<shell::AssetBundleKeeper> keeper) {
      dressing->RequestBundle(std::move(keeper));
    };
  };
  std::shared_ptr<const RigData> kitty_rig = RigData::Load("avatar/Kitty");
  engine::GameObject* kitty_object = engine::GameObject::Create("Kitty", &root->transform());
  kitty_object->transform().SetLocalPosition(options.kitty_position);
  auto* kitty = kitty_object->AddComponent<KittyDressingController>();
  if (kitty_rig) kitty->pieceTemplate = PieceTemplate(*kitty_rig);
  kitty->kittyBodyTemplate = KittyBodyTemplate();
  pet_setup(kitty);

  engine::GameObject* puppy_object = engine::GameObject::Create("Puppy", &root->transform());
  puppy_object->transform().SetLocalPosition(options.puppy_position);
  auto* puppy = puppy_object->AddComponent<PuppyDressingController>();
  // The kitty's template is shared, so it must be set before this line. If the kitty rig failed to
  // load, both are empty and neither pet can hang clothes.
  puppy->pieceTemplate = kitty->pieceTemplate;
  for (size_t i = 0; i < puppy->breedBodyTemplates.size(); ++i)
    puppy->breedBodyTemplates[i] = PuppyBodyTemplate(static_cast<PuppyBreed>(i));
  pet_setup(puppy);

  dressing->kittyDressingController = kitty;
  dressing->puppyDressingController = puppy;
  root->SetActive(true);
  return dressing;
}

}  // namespace game::avatar
