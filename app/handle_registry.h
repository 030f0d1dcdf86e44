// Registries of open objects named by small positive integers. Every object begins with a
// 32-bit kind marker that the registry checks before it hands the object out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace core {

// A handle that names its object by number and by the generation the object was added in:
// once the object is removed the handle finds nothing, even when its number names a newer
// object. The empty handle (number 0) names nothing.
template <class T>
struct TypedHandle {
  int number = 0;
  uint32_t generation = 0;

  constexpr TypedHandle() = default;
  constexpr TypedHandle(std::nullptr_t) {}
  constexpr TypedHandle(int n, uint32_t g) : number(n), generation(g) {}
  explicit constexpr operator bool() const { return number != 0; }
  friend constexpr bool operator==(TypedHandle, TypedHandle) = default;
};

template <class T>
class HandleRegistry {
 public:
  // marker: the kind marker (0xAAxx) every object of this registry carries in `tag`.
  // wrap: the highest handle number; numbering starts at 1 again after it.
  explicit HandleRegistry(uint32_t marker, int wrap = 0x7FFFFFFF) : marker_(marker), wrap_(wrap) {}

  // Takes ownership; returns the new handle, or 0 when every number is in use.
  int add(std::unique_ptr<T> object) {
    object->tag = marker_;
    for (int tries = 0; tries < wrap_; ++tries) {
      int h = next_;
      next_ = next_ >= wrap_ ? 1 : next_ + 1;
      if (objects_.count(h)) continue;
      objects_[h] = std::move(object);
      return h;
    }
    return 0;
  }
  // The object of handle h when it exists and carries the marker; nullptr otherwise.
  T* find(int h) const {
    auto it = objects_.find(h);
    if (it == objects_.end() || it->second->tag != marker_) return nullptr;
    return it->second.get();
  }

  // Typed handles: the objects carry `uint32_t generation` too, which add_typed sets from a
  // count of the process that every add_typed raises. The empty handle when every number
  // is in use.
  TypedHandle<T> add_typed(std::unique_ptr<T> object) {
    const uint32_t generation = next_generation();
    object->generation = generation;
    int h = add(std::move(object));
    return h ? TypedHandle<T>(h, generation) : TypedHandle<T>();
  }
  // The object of a typed handle while it is the one the handle was made for; nullptr for an
  // empty or stale handle.
  T* find(TypedHandle<T> h) const {
    T* object = find(h.number);
    return object && object->generation == h.generation ? object : nullptr;
  }
  bool remove(int h) { return objects_.erase(h) > 0; }
  void clear() { objects_.clear(); }
  size_t count() const { return objects_.size(); }
  int next_number() const { return next_; }
  // In handle order.
  const std::map<int, std::unique_ptr<T>>& objects() const { return objects_; }

 private:
  // One count for every registry of this kind of object in the process, also across contexts:
  // a handle kept from a released context never names an object of a newer one.
  static uint32_t next_generation() {
    static uint32_t count = 0;
    if (++count == 0) ++count;
    return count;
  }

  uint32_t marker_;
  int wrap_;
  int next_ = 1;
  std::map<int, std::unique_ptr<T>> objects_;
};

}  // namespace core
