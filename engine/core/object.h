#pragma once

#include <memory>

namespace engine {

// Shared by an object and every Ref to it; cleared when Destroy is called.
struct ObjectLife {
  bool alive = true;
};

// Common base of GameObject and Component.
class Object {
 public:
  Object() : life_(std::make_shared<ObjectLife>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Destroy was called on it (or on its object or an ancestor).
  bool is_destroyed() const { return !life_->alive; }
  const std::shared_ptr<ObjectLife>& life() const { return life_; }

 protected:
  void MarkDestroyed() { life_->alive = false; }

 private:
  std::shared_ptr<ObjectLife> life_;
};

}  // namespace engine
