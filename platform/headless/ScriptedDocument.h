// The documents of the scripted browser: a page or a frame with its body,
// the body's style, the page's window and the event object of a script
// error. They record what the host does to them in a ScriptedDocumentRecord.
#pragma once

#include <memory>

#include "platform/headless/ScriptedBrowser.h"

namespace platform::headless {

// A COM object with its own reference count, deleted by its last Release.
template <typename... Bases>
class ComObject : public Bases... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  ULONG refs_ = 1;
};

// Objects reached through IDispatch-derived interfaces but never through
// late binding.
template <typename... Bases>
class Automation : public ComObject<Bases...> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Hands an interface out with a new reference, as QueryInterface does.
template <typename T>
HRESULT Hand(T* interface, void** object) {
  interface->AddRef();
  *object = interface;
  return S_OK;
}

// A page or a frame as the host sees it.
class ScriptedDocument final : public Automation<IHTMLDocument2, ICustomDoc> {
 public:
  explicit ScriptedDocument(std::shared_ptr<ScriptedDocumentRecord> record) : record_(std::move(record)) {}

  ScriptedDocumentRecord& Record() { return *record_; }
  // The UI handler the host installed, without a reference of the caller's.
  IDocHostUIHandler* Handler() const { return handler_; }
  // Lets go of the host's UI handler.
  void DropHandler();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT get_body(IHTMLElement** body) override;
  HRESULT get_title(BSTR* title) override;
  HRESULT get_parentWindow(IHTMLWindow2** window) override;
  HRESULT SetUIHandler(IDocHostUIHandler* handler) override;

 private:
  ~ScriptedDocument() override { DropHandler(); }

  std::shared_ptr<ScriptedDocumentRecord> record_;
  IDocHostUIHandler* handler_ = nullptr;
};

// A new dispatch that stands for a frame of the page in events.
IDispatch* NewFrameDispatch();

}  // namespace platform::headless
