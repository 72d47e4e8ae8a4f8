// Two scenes developers load instead of the log-in (quillora --scene NAME): the dressing room,
// the closet on a fixed player read from text resources, and the debug scene, which only loads
// a catalogue.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"

namespace engine {
class SceneManager;
}
namespace game::model {
class CatalogueController;
}

namespace game::closet {

class ClosetController;

class DressingRoomSceneController : public engine::Component {
 public:
  ClosetController* closetController = nullptr;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  std::shared_ptr<model::CatalogueController> catalogue() const { return catalogue_; }

 private:
  engine::Routine DownloadCatalogue(std::string path);
  void OpenCloset();

  std::shared_ptr<model::CatalogueController> catalogue_;
  engine::EventToken moving_token_;
};

class DebugSceneController : public engine::Component {
 public:
  static constexpr std::string_view DebugCataloguePath = "qlm/msgpack/1648015508.mp.gz";

  void OnEnable() override;

 private:
  engine::Routine DownloadCatalogue();
  std::shared_ptr<model::CatalogueController> catalogue_;
};

// Registers "DressingRoom" and "Debug".
void RegisterClosetTestScenes(engine::SceneManager& scenes);

}  // namespace game::closet
