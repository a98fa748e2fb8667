// CActiveXUI: a control that hosts an embedded COM object (an "ActiveX
// control") in its window. It creates the object of its class id the first
// time it is positioned, activates it in place at its rectangle, keeps the
// object's window on the control's rectangle and visibility, and tears the
// object down when the control goes away.
#pragma once

#include <memory>

#include "platform/ole.h"
#include "ui/ControlUI.h"

class CActiveXUI : public CControlUI {
 public:
  CActiveXUI();
  ~CActiveXUI() override;

  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  // The first positioning creates the object; every positioning moves it.
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;

  const CLSID& GetClsid() const { return m_clsid; }
  // A null class id is refused. A new class id clears the created flag; with
  // delay create off the object is created at once.
  bool SetClsid(const CLSID& clsid);
  bool IsDelayCreate() const { return m_bDelayCreate; }
  // Turning delay create off with a class id and nothing created yet creates
  // the object at once.
  void SetDelayCreate(bool delay);
  const CDuiString& GetModuleName() const { return m_sModuleName; }
  void SetModuleName(LPCWSTR name) { m_sModuleName = name; }
  bool IsCreated() const { return m_bCreated; }

  // The object's own window once it is active in place, or null.
  HWND GetHostWindow() const { return m_hwndHost; }
  // QueryInterface on the hosted object; fails while there is none.
  HRESULT GetControl(REFIID iid, void** object);

 protected:
  // One creation attempt; the created flag is set first, so a failed attempt
  // is not repeated. Answers whether the object is up.
  bool CreateControl();
  // Called once by CreateControl; a derived control extends it with what it
  // does on success.
  virtual bool DoCreateControl();
  // The site's answers beyond IOleClientSite (host questions, services,
  // ambient properties); E_NOINTERFACE by default.
  virtual HRESULT QueryHostInterface(REFIID iid, void** object);
  // Detaches and closes the object and releases every reference to it; a
  // derived control lets go of its own references first.
  virtual void ReleaseControl();

  bool m_bCreated = false;

 private:
  class Site;
  friend class Site;

  void ApplyVisibility();

  CLSID m_clsid{};
  bool m_bDelayCreate = true;
  CDuiString m_sModuleName;
  IOleObject* m_pOleObject = nullptr;
  IOleInPlaceObject* m_pInPlaceObject = nullptr;
  IViewObject* m_pViewObject = nullptr;
  HWND m_hwndHost = nullptr;
  std::unique_ptr<Site> m_pSite;
};

// Reads a class id in braces, or looks up a program id.
bool ParseClsid(LPCWSTR text, CLSID* out);
