// CDialogBuilder: reads a layout document into a window. The markup is read
// into a node tree first; then the "Font" children and window attributes of
// the root are applied and the controls are built by element name through
// one factory table, attributes applied by name.
#pragma once

#include <vector>

#include "ui/Markup.h"
#include "ui/UIDefine.h"

class CControlUI;

class CDialogBuilder {
 public:
  // Reads the layout `name` (from the skin package when one is open, else
  // as a file in the resource folder) and builds it for manager. Answers the
  // root control, or null when the layout cannot be read.
  CControlUI* Create(LPCWSTR name, IDialogBuilderCallback* callback, CPaintManagerUI* manager);
  // Builds from layout bytes already read.
  CControlUI* Create(const std::vector<unsigned char>& bytes, IDialogBuilderCallback* callback,
                     CPaintManagerUI* manager);

  // Creates the control for an element name the reader knows, or null.
  static CControlUI* CreateKnownControl(LPCWSTR element);
  // Reads the bytes of a layout as the window frame would.
  static bool ReadLayoutBytes(LPCWSTR name, std::vector<unsigned char>& out);

 private:
  CControlUI* Parse(CMarkupNode parentNode, CControlUI* parent, CPaintManagerUI* manager, int depth);

  // Controls nest at most this deep; a deeper layout cannot be read, so that
  // bytes from a skin can never exhaust the stack.
  static constexpr int kMaxDepth = 256;
  bool m_bTooDeep = false;

  CMarkup m_xml;
  IDialogBuilderCallback* m_pCallback = nullptr;
};
