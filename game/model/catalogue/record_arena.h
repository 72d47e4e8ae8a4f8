// Bump allocation for the many small records of one decoded catalogue. Records made here are
// ordinary shared_ptrs; the arena's memory goes back when the last record made in it is gone, so
// a record may outlive the catalogue it came from. Allocation is single-threaded (the decoder, or
// the main thread growing a decoded list); releases may come from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace game::model {

class RecordArena;

// An arena as a memory resource, for containers whose buffers should live in it.
class ArenaResource : public std::pmr::memory_resource {
 public:
  explicit ArenaResource(RecordArena* arena) : arena_(arena) {}

 private:
  void* do_allocate(size_t bytes, size_t align) override;
  void do_deallocate(void*, size_t, size_t) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  RecordArena* arena_;
};

class RecordArena {
 public:
  // The arena frees itself once Release was called and no record made in it is left.
  static RecordArena* Create(size_t chunk_size = size_t{256} << 10) {
    return new RecordArena(chunk_size);
  }
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // Drops the maker's hold.
  void Release() { Drop(); }

  // Only the maker allocates, and only while it holds the arena (no record is shared yet), so
  // the count needs no atomic add here; releases may come from any thread later.
  void* Allocate(size_t size, size_t align) {
    live_.store(live_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    size_t at = (used_ + align - 1) & ~(align - 1);
    if (at + size > capacity_) return Grow(size, align);
    used_ = at + size;
    return current_ + at;
  }
  void Deallocate() { Drop(); }
  std::pmr::memory_resource* resource() { return &resource_; }

 private:
  explicit RecordArena(size_t chunk_size) : chunk_size_(chunk_size) {}
  ~RecordArena() = default;

  void Drop() {
    if (live_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  void* Grow(size_t size, size_t align) {
    size_t capacity = size + align > chunk_size_ ? size + align : chunk_size_;
    chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[capacity]));
    current_ = chunks_.back().get();
    capacity_ = capacity;
    size_t base = reinterpret_cast<size_t>(current_);
    size_t at = ((base + align - 1) & ~(align - 1)) - base;
    used_ = at + size;
    return current_ + at;
  }

  ArenaResource resource_{this};
  size_t chunk_size_;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::byte* current_ = nullptr;
  size_t used_ = 0;
  size_t capacity_ = 0;
  std::atomic<size_t> live_{1};  // the maker's hold plus one per live allocation
};

template <class T>
class ArenaAllocator {
 public:
  using value_type = T;
  explicit ArenaAllocator(RecordArena* arena) : arena_(arena) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.arena()) {}

  T* allocate(size_t n) { return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) noexcept { arena_->Deallocate(); }
  RecordArena* arena() const { return arena_; }

  template <class U>
  bool operator==(const ArenaAllocator<U>& other) const {
    return arena_ == other.arena();
  }

 private:
  RecordArena* arena_;
};

inline void* ArenaResource::do_allocate(size_t bytes, size_t align) {
  return arena_->Allocate(bytes, align);
}
// May free the arena, this resource with it: nothing may follow the call.
inline void ArenaResource::do_deallocate(void*, size_t, size_t) { arena_->Deallocate(); }

template <class T, class... Args>
std::shared_ptr<T> MakeInArena(RecordArena* arena, Args&&... args) {
  return std::allocate_shared<T>(ArenaAllocator<T>(arena), std::forward<Args>(args)...);
}

}  // namespace game::model
