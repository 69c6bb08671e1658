#pragma once
// The single-instance lock: an advisory lock on the save folder itself, so
// that two copies of a game never write the same saves and no lock file is
// left behind.
#include <string>

namespace tavrel {

class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() { Release(); }

  // Takes the lock on the folder (or file) at path. False when another
  // process holds it. A path that cannot be opened at all does not stop the
  // engine: true, without a lock.
  bool Acquire(const std::string& path);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace tavrel
