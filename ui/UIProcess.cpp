#include "ui/UIProcess.h"

#include <algorithm>
#include <vector>

#include "ui/PaintManagerUI.h"
#include "ui/SkinPackage.h"

namespace {

struct ProcessState {
  HINSTANCE instance = nullptr;
  HINSTANCE resourceDll = nullptr;
  CDuiString resourcePath;
  CSkinPackage package;
  std::vector<CPaintManagerUI*> managers;  // creation order
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

}  // namespace

void UIProcess::SetInstance(HINSTANCE instance) { State().instance = instance; }
HINSTANCE UIProcess::GetInstance() { return State().instance; }
void UIProcess::SetResourceDll(HINSTANCE instance) { State().resourceDll = instance; }
HINSTANCE UIProcess::GetResourceDll() { return State().resourceDll ? State().resourceDll : State().instance; }

CDuiString UIProcess::GetInstancePath() {
  WCHAR path[MAX_PATH + 1] = {};
  if (::GetModuleFileNameW(GetInstance(), path, MAX_PATH) == 0) return {};
  CDuiString full(path);
  int cut = -1;
  for (int i = 0; i < full.GetLength(); ++i)
    if (path[i] == '/' || path[i] == '\\') cut = i;
  return full.Left(cut + 1);
}

void UIProcess::SetResourcePath(LPCWSTR path) {
  CDuiString p(path);
  // The frame joins the program folder and ".\\"; on Linux a backslash is an
  // ordinary file name character, so it is read as a separator here.
  WString s = p.str();
  std::replace(s.begin(), s.end(), _T('\\'), _T('/'));
  if (!s.empty() && s.back() != _T('/')) s += _T('/');
  State().resourcePath = CDuiString(s);
}

const CDuiString& UIProcess::GetResourcePath() { return State().resourcePath; }

bool UIProcess::SetResourceZip(const void* data, size_t size) {
  ProcessState& st = State();
  if (st.package.IsOpen()) return true;
  if (!data || size == 0) return false;
  return st.package.OpenInPlace(data, size);
}

bool UIProcess::IsResourceZipLoaded() { return State().package.IsOpen(); }

CSkinPackage* UIProcess::GetSkinPackage() { return State().package.IsOpen() ? &State().package : nullptr; }

void UIProcess::AddPaintManager(CPaintManagerUI* manager) {
  auto& managers = State().managers;
  if (std::find(managers.begin(), managers.end(), manager) == managers.end()) managers.push_back(manager);
}

void UIProcess::RemovePaintManager(CPaintManagerUI* manager) {
  auto& managers = State().managers;
  managers.erase(std::remove(managers.begin(), managers.end(), manager), managers.end());
}

void UIProcess::Reset() {
  ProcessState& st = State();
  st.package.Close();
  st.resourcePath = CDuiString();
}

void UIProcess::MessageLoop() {
  MSG msg{};
  while (::GetMessageW(&msg, nullptr, 0, 0)) {
    if (!UIProcess::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

bool UIProcess::TranslateMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return false;
  const std::vector<CPaintManagerUI*>& managers = State().managers;
  CPaintManagerUI* target = nullptr;
  for (CPaintManagerUI* m : managers) {
    if (m->GetPaintWindow() == msg->hwnd) {
      target = m;
      break;
    }
  }
  if (!target) {
    // A child window's message goes to the first created skinned window above
    // it; the owner counts as the parent of a popup.
    std::vector<HWND> chain;
    for (HWND h = msg->hwnd; h && chain.size() < 64;) {
      chain.push_back(h);
      const bool child = (static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE)) & WS_CHILD) != 0;
      h = child ? ::GetParent(h) : ::GetWindow(h, GW_OWNER);
    }
    for (CPaintManagerUI* m : managers) {
      if (std::find(chain.begin(), chain.end(), m->GetPaintWindow()) != chain.end()) {
        target = m;
        break;
      }
    }
  }
  if (!target) return false;
  MSG copy = *msg;
  if (target->TranslateAccelerator(&copy)) return true;
  LRESULT lRes = 0;
  if (target->PreMessageHandler(msg->message, msg->wParam, msg->lParam, lRes)) return true;
  // Tab walks the window's own controls. A key addressed to a child window
  // (the page inside a browser control) is that window's: there Tab moves
  // between the page's fields, and taking it would also carry the keyboard
  // focus away from the page, so that Return then pressed a button of ours.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && msg->hwnd == target->GetPaintWindow()) {
    target->SetNextTabControl((::GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) == 0);
    return true;
  }
  return false;
}
