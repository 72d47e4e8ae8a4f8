// A plain holder of the run-long records for tests: becomes the current link while it lives.
#pragma once

#include <memory>
#include <utility>

#include "game/net/requests/game_records_link.h"

namespace game::net {

// Setters only replace the held pointer, with no side effects, so a test can tell exactly what the
// code under test stored. Instances must be destroyed in reverse order of creation, or the wrong
// link becomes current.
class FakeGameRecords : public GameRecordsLink {
 public:
  FakeGameRecords() : previous_(Current()) { SetCurrent(this); }
  ~FakeGameRecords() override { SetCurrent(previous_); }
  FakeGameRecords(const FakeGameRecords&) = delete;
  FakeGameRecords& operator=(const FakeGameRecords&) = delete;

  // The getters return references to the public fields below, so a value a test assigns straight
  // to a field is what the next read through the link gives.
  const model::Shared<model::User>& User() const override { return user; }
  void SetUser(model::Shared<model::User> value) override { user = std::move(value); }
  const model::Shared<model::User>& Neighbor() const override { return neighbor; }
  void SetNeighbor(model::Shared<model::User> value) override { neighbor = std::move(value); }
  const model::Shared<model::JsonGame>& Game() const override { return game; }
  void SetGame(model::Shared<model::JsonGame> value) override { game = std::move(value); }
  const model::Shared<model::Store>& Store() const override { return store; }
  void SetStore(model::Shared<model::Store> value) override { store = std::move(value); }
  const model::Shared<model::DictionaryFashionShow>& FashionShow() const override {
    return fashion_show;
  }
  void SetFashionShow(model::Shared<model::DictionaryFashionShow> value) override {
    fashion_show = std::move(value);
  }
  const model::Shared<model::DictionaryFashionShow>& VisitedFashionShow() const override {
    return visited_fashion_show;
  }
  void SetVisitedFashionShow(model::Shared<model::DictionaryFashionShow> value) override {
    visited_fashion_show = std::move(value);
  }

  // These four start as default-built objects, so code that reads through them works without any
  // setup.
  model::Shared<model::User> user = std::make_shared<model::User>();
  model::Shared<model::User> neighbor = std::make_shared<model::User>();
  model::Shared<model::JsonGame> game = std::make_shared<model::JsonGame>();
  model::Shared<model::Store> store = std::make_shared<model::Store>();
  // Both shows start empty, so a test that needs one must set it first.
  model::Shared<model::DictionaryFashionShow> fashion_show;
  model::Shared<model::DictionaryFashionShow> visited_fashion_show;

 private:
  // Not owned: it must outlive this object, whose destructor makes it current again.
  GameRecordsLink* previous_;
};

}  // namespace game::net
