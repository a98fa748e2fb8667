// Feeds arbitrary bytes to the layout reader as a window's layout, then lays
// the controls it built out twice at different sizes and looks them up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/ControlUI.h"
#include "ui/DialogBuilder.h"
#include "ui/PaintManagerUI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  CPaintManagerUI manager;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(bytes, nullptr, &manager);
  if (!root) return 0;
  manager.AttachDialog(root);
  root->SetPos(RECT{0, 0, 1286, 768});
  root->SetPos(RECT{0, 0, 58, 54});
  manager.FindControl(u"WebBrowser");
  manager.FindControl(POINT{20, 20});
  return 0;
}
