// Reference counting for the COM objects the platform makes itself (the
// shell link, the browser engines and their documents), and the empty
// type-information part of IDispatch for those reached through
// IDispatch-derived interfaces but never through late binding. An object
// deletes itself on its final Release; each class answers QueryInterface
// itself, handing its interfaces out with Hand.
#pragma once

#include <atomic>

#include "platform/oaidl.h"

namespace platform::core {

template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

template <typename... Interfaces>
class DispatchObject : public ComObject<Interfaces...> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Hands an interface out with a new reference, as QueryInterface does. The
// pointer is the interface's, so an object of several interfaces names the
// one it hands out: Hand<IOleObject>(this, object).
template <typename Interface>
HRESULT Hand(Interface* interface, void** object) {
  interface->AddRef();
  *object = interface;
  return S_OK;
}

}  // namespace platform::core
