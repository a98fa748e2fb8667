// The in-process server of the stand-in browser: its class factory under the
// browser control's class id and its registration there, which replaces the
// system's browser in the prefix of the tests.
#include <exdisp.h>

#include <string>

#include "StandInBrowser.h"

namespace standin {

namespace {

HINSTANCE g_module = nullptr;
constexpr char kFactoryName[] = "IClassFactory";

// Reads g_module, so it gives this module's path only after DllMain has stored the handle.
std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(g_module, path, MAX_PATH);
  return std::wstring(path, n);
}

class Factory final : public ComObject {
 public:
  Factory() {
    static const IClassFactoryVtbl table = [] {
      auto t = MakeVtbl<IClassFactory, IClassFactoryVtbl, kFactoryName>();
      t.CreateInstance = [](IClassFactory*, IUnknown* outer, REFIID iid, void** object) STDMETHODCALLTYPE {
        return Create(outer, iid, object);
      };
      t.LockServer = [](IClassFactory*, BOOL) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
      return t;
    }();
    factory_.Attach(this, &table);
  }

 private:
  static HRESULT Create(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Incremented before use, so browsers are numbered from 1 and 0 stays free for lines about the
    // module.
    static int created = 0;
    auto* browser = new Browser(++created);
    const HRESULT hr = browser->QueryInterface(iid, object);
    Log(created, "created, asked for %s -> %s", iid == IID_IOleControl ? "IOleControl" : "another interface",
        Result(hr).c_str());
    // Gives up the creator's reference. After a successful query the caller's reference keeps the
    // browser alive; after a failed one nothing does, and it goes away here.
    browser->Release();
    return hr;
  }
  void* Find(REFIID iid) override {
    return iid == IID_IUnknown || iid == IID_IClassFactory ? factory_.get() : nullptr;
  }
  Face<IClassFactory> factory_;
};

// Creates the key if it is missing. A null name writes the key's default value.
bool SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  // The size is in bytes and includes the terminator: "Apartment" has 9 characters, so (9 + 1) * 2
  // = 20.
  const LONG result = ::RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

// COM allocates the id's text, so it is copied into the key before being freed.
std::wstring ClassKey() {
  LPOLESTR text = nullptr;
  ::StringFromCLSID(CLSID_WebBrowser, &text);
  std::wstring key = std::wstring(L"CLSID\\") + text;
  ::CoTaskMemFree(text);
  return key;
}

}  // namespace

}  // namespace standin

using namespace standin;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Thread notices are switched off because only the process attach has work to do.
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    ::DisableThreadLibraryCalls(module);
    Browser::RegisterWindowClass(module);
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
  // A host may ask for the class object repeatedly; the module's path is logged just the first
  // time.
  static bool told = false;
  if (!told) Log(0, "class object from %s", Utf8(ModulePath()).c_str());
  told = true;
  auto* factory = new Factory();
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

// Tells COM to keep the module loaded, so the static tables and code that live objects point to
// stay in place. This is also why LockServer needs no count.
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Makes this module the server of the browser control's class, in the
// registry view of its own bitness.
HRESULT STDAPICALLTYPE DllRegisterServer() {
  const std::wstring key = ClassKey();
  const std::wstring server = key + L"\\InprocServer32";
  // Stops at the first failure, and values written before it stay in the registry.
  const bool ok = SetValue(HKEY_CLASSES_ROOT, key, nullptr, L"Stand-in web browser of the tests") &&
                  SetValue(HKEY_CLASSES_ROOT, server, nullptr, ModulePath()) &&
                  SetValue(HKEY_CLASSES_ROOT, server, L"ThreadingModel", L"Apartment");
  return ok ? S_OK : SELFREG_E_CLASS;
}

// Reports success but leaves the registration as it is.
HRESULT STDAPICALLTYPE DllUnregisterServer() { return S_OK; }

}  // extern "C"
