// The object-id registry of one framework class: ids count from 1 in order
// of registration, each id maps to its object, and a lock guards each change.
#pragma once
#include <map>
#include <mutex>

template <class T>
class OrvObjectRegistry {
 public:
  // Registers the object under the next id and answers the id.
  int Register(T* object) {
    std::lock_guard<std::mutex> guard(lock_);
    const int id = ++lastId_;
    objects_[id] = object;
    return id;
  }
  // Moves the object from one id to another (a class that re-registers
  // when its id is set).
  void ChangeId(int oldId, int newId, T* object) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(oldId);
    if (found != objects_.end() && found->second == object) objects_.erase(found);
    if (newId != 0) objects_[newId] = object;
  }
  void Unregister(int id, T* object) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(id);
    if (found != objects_.end() && found->second == object) objects_.erase(found);
  }
  T* Find(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second;
  }
  // Calls visit with every registered object, in id order, under the lock.
  template <class Visit>
  void ForEach(Visit visit) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& entry : objects_) visit(entry.second);
  }
  int LastId() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastId_;
  }

 private:
  mutable std::mutex lock_;
  int lastId_ = 0;
  std::map<int, T*> objects_;
};
