// COM objects of the stand-in browser, built on the system headers' C
// vtables: an interface of a few hundred methods (IHTMLStyle, IWebBrowser2)
// needs only the methods a host calls. Every other slot reports the call in
// the log, so a test sees a host that asks for more than the browser offers.
//
// An object derives from ComObject and holds one Face<I> per interface it
// hands out; a face's methods find their object through the face.
#pragma once

#ifndef CINTERFACE
#error "the stand-in is compiled with CINTERFACE"
#endif

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "StandInLog.h"
#include "platform/core/KeepAlive.h"

namespace standin {

class ComObject {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = Find(iid);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() { return ++refs_; }
  ULONG Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // The interface pointer for iid, or null; no reference is added.
  virtual void* Find(REFIID iid) = 0;

 private:
  ULONG refs_ = 1;
};

// One interface of an object: the vtable pointer the caller sees, then the
// object it belongs to.
template <typename I>
struct Face {
  I iface{};
  ComObject* owner = nullptr;

  using Vtbl = std::remove_pointer_t<decltype(I::lpVtbl)>;

  // The tables are constant; the system headers declare the pointer
  // without const.
  void Attach(ComObject* object, const Vtbl* table) {
    iface.lpVtbl = const_cast<Vtbl*>(table);
    owner = object;
  }
  I* get() { return &iface; }
};

template <typename T, typename I>
T* Self(I* face) {
  return static_cast<T*>(reinterpret_cast<Face<I>*>(face)->owner);
}

// The report of a method the stand-in does not offer. 64-bit callers clean
// their own stack, so the call can be answered; a 32-bit stdcall method must
// pop exactly its own arguments, which one stub cannot, so the process ends.
template <const char* Name, std::size_t Slot>
HRESULT STDMETHODCALLTYPE Unexpected(void*) {
  Log(0, "UNEXPECTED %s method %u", Name, static_cast<unsigned>(Slot));
#if defined(_WIN64)
  return E_NOTIMPL;
#else
  ::ExitProcess(70);
#endif
}

template <typename I>
HRESULT STDMETHODCALLTYPE FaceQueryInterface(I* self, REFIID iid, void** object) {
  return reinterpret_cast<Face<I>*>(self)->owner->QueryInterface(iid, object);
}
template <typename I>
ULONG STDMETHODCALLTYPE FaceAddRef(I* self) {
  return reinterpret_cast<Face<I>*>(self)->owner->AddRef();
}
template <typename I>
ULONG STDMETHODCALLTYPE FaceRelease(I* self) {
  return reinterpret_cast<Face<I>*>(self)->owner->Release();
}

template <typename I>
HRESULT STDMETHODCALLTYPE NoTypeInfoCount(I*, UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
template <typename I>
HRESULT STDMETHODCALLTYPE NoTypeInfo(I*, UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
template <typename I>
HRESULT STDMETHODCALLTYPE NoNames(I*, REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return DISP_E_UNKNOWNNAME;
}
template <typename I>
HRESULT STDMETHODCALLTYPE NoMembers(I*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

template <typename Vtbl, const char* Name, std::size_t... Slots>
void FillUnexpected(Vtbl& table, std::index_sequence<Slots...>) {
  using Stub = HRESULT(STDMETHODCALLTYPE*)(void*);
  const Stub stubs[] = {&Unexpected<Name, Slots>...};
  std::memcpy(&table, stubs, sizeof(stubs));
}

// A vtable for interface I whose IUnknown (and IDispatch, where I has it)
// methods are the face's, and every other method reports itself. The caller
// fills in what the object offers.
template <typename I, typename Vtbl, const char* Name>
Vtbl MakeVtbl() {
  static_assert(sizeof(Vtbl) % sizeof(void*) == 0);
  Vtbl table;
  FillUnexpected<Vtbl, Name>(table, std::make_index_sequence<sizeof(Vtbl) / sizeof(void*)>());
  table.QueryInterface = &FaceQueryInterface<I>;
  table.AddRef = &FaceAddRef<I>;
  table.Release = &FaceRelease<I>;
  if constexpr (requires { table.Invoke; }) {
    table.GetTypeInfoCount = &NoTypeInfoCount<I>;
    table.GetTypeInfo = &NoTypeInfo<I>;
    table.GetIDsOfNames = &NoNames<I>;
    table.Invoke = &NoMembers<I>;
  }
  return table;
}

// A reference to iid of an object, or null.
template <typename T>
T* Query(void* from, REFIID iid) {
  if (!from) return nullptr;
  IUnknown* unknown = static_cast<IUnknown*>(from);
  void* object = nullptr;
  if (FAILED(unknown->lpVtbl->QueryInterface(unknown, iid, &object))) return nullptr;
  return static_cast<T*>(object);
}

inline void ReleaseOf(void* object) {
  if (object) static_cast<IUnknown*>(object)->lpVtbl->Release(static_cast<IUnknown*>(object));
}

// Holds a reference to an object across a call that may release it.
using KeepAlive = platform::core::KeepAlive<ComObject>;

// Text helpers.
inline BSTR Bstr(const std::wstring& text) { return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace standin
