// Reference counting and the empty type-information part of IDispatch, shared
// by the engine's COM objects, each of which offers at least one interface
// derived from IDispatch. The object deletes itself on its final Release.
// Each class answers QueryInterface itself.
#pragma once

#include "platform/oaidl.h"

namespace platform::webkit {

template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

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

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

  // Hands out interface with a new reference.
  template <typename Interface>
  HRESULT Hand(Interface* interface, void** object) {
    *object = interface;
    AddRef();
    return S_OK;
  }

 private:
  ULONG refs_ = 1;
};

}  // namespace platform::webkit
