// Holds a reference to a COM object across a call out of it: a host may let
// go of the object from inside its handler, and the caller still has work to
// do (or at least a return to make) in the object afterwards.
#pragma once

namespace platform::core {

template <typename Object>
class KeepAlive {
 public:
  explicit KeepAlive(Object* object) : object_(object) { object_->AddRef(); }
  ~KeepAlive() { object_->Release(); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  Object* object_;
};

}  // namespace platform::core
