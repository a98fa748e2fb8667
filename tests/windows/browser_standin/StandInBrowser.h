// The stand-in web browser object: what a host creates under the browser
// control's class id. It activates in place through the host's client and
// in-place sites, raises DWebBrowserEvents2 through its connection point,
// loads the pages of its script (PageScript) with the events of a page and
// its frames, and asks the host its questions when the engine asks them:
// host information and the download ambient at document creation, the
// context menu on a right click, accelerators for key messages, the
// script-error command on a failed script, the download manager on a
// download. Where the host leaves a question unanswered, it does what the
// engine would: its own context menu, script error window or download
// window, which a test can see.
#pragma once

#include <exdisp.h>

#include <vector>

#include "ComFace.h"
#include "PageScript.h"
#include "StandInDocument.h"

namespace standin {

class Frame;

class Browser final : public ComObject {
 public:
  explicit Browser(int number);

  static void RegisterWindowClass(HINSTANCE module);

 private:
  ~Browser() override;
  void* Find(REFIID iid) override;
  friend LRESULT CALLBACK PageWindowProc(HWND, UINT, WPARAM, LPARAM);

  IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(browser_.get()); }

  // ---- host calls --------------------------------------------------------------------------
  HRESULT Activate(IOleClientSite* activeSite, HWND parent, LPCRECT position);
  HRESULT Navigate(const std::wstring& url);
  HRESULT Reload();
  HRESULT Connect(IUnknown* sink, DWORD* cookie);
  HRESULT Disconnect(DWORD cookie);
  HRESULT Accelerator(MSG* msg);
  void Close();

  // ---- the engine ----------------------------------------------------------------------------
  // Fires one event with its arguments in their documented order; text names
  // it in the log.
  HRESULT Fire(DISPID id, std::vector<VARIANTARG> args, const std::string& text);
  bool BeforeNavigate2(IDispatch* frame, const char* kind, const std::wstring& url);
  void UrlEvent(DISPID id, const char* name, IDispatch* frame, const char* kind, const std::wstring& url);
  void CompleteLoad();
  void LoadFrame(std::size_t index, const std::wstring& url);
  Document* NewDocument(const char* kind, const std::wstring& url);
  void RunActions();
  void Act(const Action& action);

  // The host's UI handler: the one installed on the current document, else
  // the client site's. via names which one in the log.
  IDocHostUIHandler* HostUIHandler(const char** via);
  IOleCommandTarget* HostCommandTarget(const char** via);
  void ContextMenu(POINT screen);
  void ScriptError();
  void Download(const std::wstring& url);
  // A window of the engine the user would see; a test looks for its title.
  void EngineWindow(const wchar_t* title);

  int number_;
  Face<IOleControl> control_;
  Face<IOleObject> object_;
  Face<IOleInPlaceObject> inPlace_;
  Face<IOleInPlaceActiveObject> active_;
  Face<IPersistStreamInit> persist_;
  Face<IObjectWithSite> withSite_;
  Face<IConnectionPointContainer> points_;
  Face<IConnectionPoint> point_;
  Face<IWebBrowser2> browser_;

  IOleClientSite* clientSite_ = nullptr;
  IUnknown* site_ = nullptr;
  IDispatch* sink_ = nullptr;
  HWND hwnd_ = nullptr;
  bool closed_ = false;
  std::wstring pending_;
  bool hasPending_ = false;
  std::wstring url_;
  Document* page_ = nullptr;
  std::vector<Frame*> frames_;
  std::size_t actionsDone_ = 0;
};

}  // namespace standin
