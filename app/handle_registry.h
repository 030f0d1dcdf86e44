// Registries of open objects named by small positive integers. Every object begins with a
// 32-bit kind marker that the registry checks before it hands the object out.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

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
  bool remove(int h) { return objects_.erase(h) > 0; }
  void clear() { objects_.clear(); }
  size_t count() const { return objects_.size(); }
  int next_number() const { return next_; }
  // In handle order.
  const std::map<int, std::unique_ptr<T>>& objects() const { return objects_; }

 private:
  uint32_t marker_;
  int wrap_;
  int next_ = 1;
  std::map<int, std::unique_ptr<T>> objects_;
};
