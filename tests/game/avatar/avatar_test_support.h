// Worlds for the avatar tests: the boot scene's run-long object, the shipped rig and animator
// data, and either a small catalogue written by the test or the generated content, whose
// pictures a stand-in pipeline serves from the generated PNG previews.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/gfx/sprite.h"
#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/avatar/pet_dressing_controller.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "game/shell/pictures/sprite_manager.h"
#include "server/content/catalogue_plan.h"
#include "server/content/content_generator.h"
#include "server/content/layout/content_layout.h"
#include "tests/game/shell/shell_test_support.h"

namespace game::avatar::testing {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;
using Type = model::Item::ItemType;

// Builds the world the avatar tests run in, without a server. Content generates one catalogue with
// its pictures on first use and keeps it for the whole program. AvatarWorld gives each test an
// empty catalogue, which AddItem fills and the avatars from MakeAvatar read through the same
// controller. Picture requests end in FakePipeline, where they wait until a test inspects them,
// answers them by hand or calls Serve. PiecesOf and OrderOf then read back what was drawn.
inline std::filesystem::path SourceAssets() {
  return std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets";
}

// The generated content folder, made once per test program.
struct Content {
  std::filesystem::path root;
  std::shared_ptr<model::Catalogue> catalogue;

  // Handed out by reference because the destructor removes the folder: a copy going out of scope
  // would take the files away from everyone else. The catalogue is shared too, so a change made by
  // one test is seen by later ones.
  static Content& Shared() {
    static Content content = Make();
    return content;
  }
  // Removes the parent, since root is the "content" folder inside the one made for this process.
  // The overload with an error code keeps a failed removal from throwing out of a destructor.
  ~Content() {
    std::error_code ignored;
    std::filesystem::remove_all(root.parent_path(), ignored);
  }
  // Null for an unknown id.
  std::shared_ptr<model::Item> Item(int32_t id) const {
    auto* found = catalogue->items->Find(id);
    return found ? *found : nullptr;
  }
  // The first generated item of a category (whose pictures have the given piece, when given).
  std::shared_ptr<model::Item> First(int32_t category, int32_t piece = 0) const {
    for (const auto& [id, item] : *catalogue->items) {
      if (item->Category != category) continue;
      if (piece == 0) return item;
      // An item qualifies as soon as one of its assets has the wanted piece; with piece 0 the
      // first item of the category is enough.
      for (const auto& asset : *item->Assets())
        if (static_cast<int32_t>(asset->PieceId) == piece) return item;
    }
    return nullptr;
  }

 private:
  static Content Make() {
    Content content;
    // The process id keeps test programs running side by side out of each other's folder;
    // leftovers under the same name are cleared first.
    auto folder =
        std::filesystem::temp_directory_path() / ("quillora-avatar-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    content.root = folder / "content";
    server::content::ContentOptions options;
    options.out = content.root;
    // A fixed seed and a small item count are set so that the generated catalogue stays repeatable
    // and quick to make.
    options.catalogue.seed = 3;
    options.catalogue.items_per_category = 3;
    server::content::ContentSummary summary;
    std::string error;
    EXPECT_TRUE(server::content::GenerateContent(options, &summary, &error)) << error;
    // The first character is cut because joining a path that starts with a slash would replace
    // content.root instead of extending it.
    auto gz = engine::ReadFileToString(content.root / summary.catalogue_path.substr(1));
    std::vector<uint8_t> body;
    if (gz && engine::GzipDecompress({reinterpret_cast<const uint8_t*>(gz->data()), gz->size()},
                                     &body, &error)) {
      content.catalogue = model::DecodeCatalogue(body).catalogue;
    }
    // A failed read or unpacking leaves the catalogue null; the expectation records it but does
    // not stop the program.
    EXPECT_NE(content.catalogue, nullptr) << error;
    return content;
  }
};

// Keeps every picture request; Serve answers them from the generated previews.
struct FakePipeline {
  // In order of arrival, so back() is the newest request. Shared ownership keeps a keeper usable
  // after its item was taken off.
  std::vector<std::shared_ptr<shell::AssetBundleKeeper>> requests;

  // The returned function holds a pointer to this pipeline, which therefore has to stay in place
  // as long as an avatar may ask for pictures.
  AssetBundleRequester Requester() {
    return [this](std::shared_ptr<shell::AssetBundleKeeper> keeper) {
      requests.push_back(std::move(keeper));
    };
  }
  // Null when the preview is absent or cannot be decoded. The pivot comes from the generator's own
  // rule, so the sprite sits where the generated content expects it.
  static std::shared_ptr<engine::Sprite> SpriteFor(const model::Item& item,
                                                   const model::ItemAsset& asset) {
    auto png = engine::ReadFileToString(
        Content::Shared().root / server::content::PngPreviewPath(item.Id, asset.Id).substr(1));
    if (!png) return nullptr;
    auto texture =
        engine::Texture2D::FromImage({reinterpret_cast<const uint8_t*>(png->data()), png->size()});
    if (!texture) return nullptr;
    texture->SetFilterMode(engine::FilterMode::kPoint);
    return engine::Sprite::Create(texture, server::content::PivotFor(item, asset), 100);
  }
  // Answers every waiting request (in order) and forgets them.
  void Serve() {
    // The list is taken over before any callback runs: a callback may cause new requests, and
    // those must land in a fresh list, not in the one being walked. The clear is needed because a
    // moved-from vector has no promised content.
    auto waiting = std::move(requests);
    requests.clear();
    for (const auto& keeper : waiting) {
      // A key that matches no picture of the item gets no entry, while a picture that fails to
      // load gets a null one.
      for (const std::string& key : keeper->AssetsIds) {
        if (const model::ItemAsset* asset = pieces::FindPicture(*keeper->Item, key))
          keeper->Assets[key] = SpriteFor(*keeper->Item, *asset);
      }
      // Runs once per request after all its keys were tried, even when none gave a picture.
      if (keeper->Callback) keeper->Callback(*keeper);
    }
  }
};

class AvatarWorld : public ::testing::Test, public shell::testing::ShellWorld {
 public:
  AvatarWorld()
      : library_(
            std::vector<std::filesystem::path>{SourceAssets(), Content::Shared().root / "client"}) {
    engine::AnimatorControllers::SetAssetsRoot(SourceAssets());
    shell::SpriteManager::ForgetAtlases();
    catalogue = std::make_shared<model::CatalogueController>(model::CatalogueControllerOptions{});
    // The catalogue needs its own item map before AddItem can store anything in it.
    catalogue->SetCatalogue(std::make_shared<model::Catalogue>());
    catalogue->Catalogue()->items = std::make_shared<model::ItemMap>();
  }

  // An avatar on the small catalogue of the test (or the generated one).
  DressingController* MakeAvatar(bool generated = false, bool user_avatar = false) {
    AvatarOptions options;
    options.is_user_avatar = user_avatar;
    options.catalogue = catalogue;
    if (generated) {
      options.catalogue =
          std::make_shared<model::CatalogueController>(model::CatalogueControllerOptions{});
      options.catalogue->SetCatalogue(Content::Shared().catalogue);
    }
    options.request_asset_bundle = pipeline.Requester();
    DressingController* avatar = InstantiateAvatar(nullptr, options);
    EXPECT_NE(avatar, nullptr);
    return avatar;
  }

  // An item of the test catalogue: one AP picture per (piece, version), ids from 900000 on.
  std::shared_ptr<model::Item> AddItem(int32_t id, int32_t category,
                                       std::initializer_list<std::pair<int32_t, int32_t>> pieces,
                                       Type type = Type::PlayerGoods) {
    auto item = std::make_shared<model::Item>();
    item->Id = id;
    item->Category = category;
    item->Type = type;
    auto assets = std::make_shared<model::ItemAssetList>();
    // The first asset has no display type or piece set here. It takes number 0, so the n-th
    // picture is at index n of the list and has the id item * 100 + n.
    auto st = std::make_shared<model::ItemAsset>();
    st->Id = id * 100;
    assets->push_back(st);
    int n = 1;
    for (auto [piece, version] : pieces) {
      auto asset = std::make_shared<model::ItemAsset>();
      // Item 900002 with two pictures gets the asset ids 90000201 and 90000202, in the order the
      // pieces were written; tests spell these ids out as keys.
      asset->Id = id * 100 + n++;
      asset->DisplayType = DisplayType::AP;
      asset->PieceId = static_cast<PieceId>(piece);
      asset->Version = version;
      asset->AssetVersion = 1;
      assets->push_back(asset);
    }
    item->SetAssets(assets);
    catalogue->Catalogue()->items->Set(id, item);
    return item;
  }

  std::shared_ptr<model::UserAvatar> Avatar(std::vector<int32_t> items) {
    auto avatar = std::make_shared<model::UserAvatar>();
    avatar->Items = std::make_shared<model::List<int32_t>>(std::move(items));
    return avatar;
  }

  std::shared_ptr<model::CatalogueController> catalogue;
  FakePipeline pipeline;

 private:
  engine::ResourceLibrary library_;
};

// The drawn pieces of one item and piece id.
inline std::vector<AvatarAsset*> PiecesOf(const DressingController& avatar, int32_t item_id,
                                          int32_t piece_id = 0) {
  // The pointers are borrowed from the avatar and end with the piece, so ask again after a change
  // of clothes. Piece id 0 takes every piece of the item.
  std::vector<AvatarAsset*> found;
  for (const auto& piece : avatar._bodyAssets) {
    if (piece && piece->itemId == item_id &&
        (piece_id == 0 || static_cast<int32_t>(piece->assetPieceId) == piece_id))
      found.push_back(piece.get());
  }
  return found;
}

inline int32_t OrderOf(const DressingController& avatar, int32_t item_id, int32_t piece_id) {
  auto found = PiecesOf(avatar, item_id, piece_id);
  EXPECT_EQ(found.size(), 1u) << "item " << item_id << " piece " << piece_id;
  // INT32_MIN lets the caller's comparison fail too, instead of reading a piece that is not there.
  return found.empty() ? INT32_MIN : found[0]->spriteRenderer->sorting_order();
}

}  // namespace game::avatar::testing
