// skin_preview: renders the layouts of a game folder's skin, as the launcher
// would draw them, to PNG files, and lists every named control's rectangle.
// The skin is packed exactly as a build packs it.
//
//   skin_preview RES_DIR OUT_DIR [LAYOUT=WIDTHxHEIGHT ...]
//
// Without sizes, each layout is drawn at its own "size", the login layout at
// the configured login window size.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "config/ClientConfig.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/utf.h"
#include "tools/SkinPacker.h"
#include "ui/ContainerUI.h"
#include "ui/ControlUI.h"
#include "ui/UIProcess.h"
#include "ui/WindowImplBase.h"

namespace {

// Shows a single layout, named at construction, and gives 0 for default key events. It deletes
// itself in OnFinalMessage, so it must be created with new and never be deleted by its user.
class PreviewWindow : public WindowImplBase {
 public:
  explicit PreviewWindow(std::u16string layout) : layout_(std::move(layout)) {}
  LPCWSTR GetFrameClassName() const override { return _T("SkinPreview"); }
  CDuiString GetLayoutFileName() override { return CDuiString(layout_); }
  LRESULT ResponseDefaultKeyEvent(WPARAM) override { return 0; }
  void OnFinalMessage(HWND hwnd) override {
    // The base class goes first, since no member may be touched after the delete.
    WindowImplBase::OnFinalMessage(hwnd);
    delete this;
  }

 private:
  std::u16string layout_;
};

// Prints named controls only but descends through unnamed ones as well, so a name deep in the tree
// is still found. Hidden controls are listed and marked, and a null control is skipped.
void ListControls(CControlUI* control, int depth) {
  if (!control) return;
  if (!control->GetName().IsEmpty()) {
    const RECT& r = control->GetPos();
    std::printf("  %-16s %-18s %5d %5d %5d %5d  (%dx%d)%s\n", platform::Utf16ToUtf8(control->GetName().view()).c_str(),
                platform::Utf16ToUtf8(control->GetClass()).c_str(), static_cast<int>(r.left), static_cast<int>(r.top),
                static_cast<int>(r.right), static_cast<int>(r.bottom), static_cast<int>(r.right - r.left),
                static_cast<int>(r.bottom - r.top), control->IsVisible() ? "" : "  hidden");
  }
  // The untyped pointer is cast straight to CContainerUI, so GetInterface has to hand out exactly
  // that type under this name.
  if (auto* container = static_cast<CContainerUI*>(control->GetInterface(_T("Container"))))
    for (int i = 0; i < container->GetCount(); ++i) ListControls(container->GetItemAt(i), depth + 1);
}

// The size is read back from the global client configuration after the bytes are loaded into it.
// False means that the file could not be opened; the login layout then gets no preset size.
bool ReadConfigSize(const std::string& resDir, SIZE* size) {
  FILE* f = std::fopen((resDir + "/microClient.xml").c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  LoadClientConfigFromBytes(bytes.data(), bytes.size());
  *size = GetClientConfig().loginFrameSize;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: skin_preview RES_DIR OUT_DIR [LAYOUT=WIDTHxHEIGHT ...]\n");
    return 2;
  }
  const std::string resDir = argv[1];
  const std::string outDir = argv[2];

  std::vector<unsigned char> archive;
  std::string error;
  // The order file stands beside the skin folder, not in it, where PackSkin would demand that it
  // be listed too.
  if (!PackSkin(resDir + "/skin", resDir + "/skin.order", archive, error)) {
    std::fprintf(stderr, "skin_preview: %s\n", error.c_str());
    return 1;
  }

  platform::headless::HeadlessPresenter screen;
  screen.SetScreen(RECT{0, 0, 4096, 4096}, RECT{0, 0, 4096, 4096});
  CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
  // archive lives until main returns and is not changed again, so the pointer stays good for every
  // layout below.
  if (!UIProcess::SetResourceZip(archive.data(), archive.size())) {
    std::fprintf(stderr, "skin_preview: the packed skin cannot be opened\n");
    return 1;
  }

  std::map<std::string, SIZE> sizes;
  SIZE loginSize{};
  // Entered before the arguments are read, so a size given for login.xml on the command line
  // replaces the configured one.
  if (ReadConfigSize(resDir, &loginSize)) sizes["login.xml"] = loginSize;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    const auto eq = arg.find('=');
    // The search starts at the equals sign because the layout name has an x of its own. In
    // login.xml=300x200 the sign is at 9 and the x found at 13, which gives 300 and 200.
    const auto x = arg.find('x', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || x == std::string::npos) {
      std::fprintf(stderr, "skin_preview: bad size %s\n", arg.c_str());
      return 2;
    }
    sizes[arg.substr(0, eq)] = SIZE{std::atoi(arg.substr(eq + 1, x - eq - 1).c_str()), std::atoi(arg.substr(x + 1).c_str())};
  }

  // A layout that fails sets the status and the loop goes on, so one run tries all four.
  int status = 0;
  for (const char* layout : {"login.xml", "loginWebWnd.xml", "playGameWindow.xml", "setWnd.xml"}) {
    auto* window = new PreviewWindow(platform::Utf8ToUtf16(layout));
    // Created with zero width and height; a size from the map, if there is one, is applied right
    // after.
    HWND hwnd = window->Create(nullptr, _T("preview"), WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    if (!hwnd) {
      std::fprintf(stderr, "skin_preview: %s: no window\n", layout);
      status = 1;
      continue;
    }
    auto it = sizes.find(layout);
    if (it != sizes.end()) window->ResizeClient(it->second.cx, it->second.cy);
    // Lets the resize and painting take effect before the rectangle is read and the picture saved.
    screen.Pump();
    ::UpdateWindow(hwnd);
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    // Takes off the four characters of ".xml": login.xml becomes login.png.
    const std::string png = outDir + "/" + std::string(layout).substr(0, std::string(layout).size() - 4) + ".png";
    std::printf("%s %dx%d -> %s\n", layout, static_cast<int>(rc.right), static_cast<int>(rc.bottom), png.c_str());
    // The controls belong to the window, so they are listed before it is destroyed.
    ListControls(window->GetPaintManager().GetRoot(), 0);
    if (!platform::headless::SaveWindowPng(hwnd, png)) {
      std::fprintf(stderr, "skin_preview: cannot write %s\n", png.c_str());
      status = 1;
    }
    ::DestroyWindow(hwnd);
  }
  return status;
}
