/*
 * Builds a tree of controls from a layout in markup, read from the skin package or from a loose
 * file. Create first hands the fonts and window attributes under the root to the manager, if one
 * is given, and then lets Parse build the controls. The root node itself never becomes a control;
 * the first control that can be made from its children is returned. The builder does not keep that
 * pointer, so the caller must take ownership of it.
 */
#include "ui/DialogBuilder.h"

#include <fstream>
#include <iterator>
#include <string>

#include "ui/ButtonUI.h"
#include "ui/ContainerUI.h"
#include "ui/HorizontalLayoutUI.h"
#include "ui/LabelUI.h"
#include "ui/PaintManagerUI.h"
#include "ui/SkinPackage.h"
#include "ui/TextUI.h"
#include "ui/UIProcess.h"
#include "ui/ValueParse.h"
#include "ui/VerticalLayoutUI.h"
#include "ui/WebBrowserUI.h"
#include "platform/utf.h"

namespace {

struct Factory {
  const WCHAR* element;
  CControlUI* (*create)();
};

// One plain function per type, so that the table can hold its address; T needs a default
// constructor.
template <class T>
CControlUI* Make() {
  return new T();
}

// The elements the reader builds. Other elements it knows of are not used by
// any skin of this launcher; like unknown ones, they are skipped with
// everything inside them.
constexpr Factory kFactories[] = {
    {_T("Control"), &Make<CControlUI>},
    {_T("Container"), &Make<CContainerUI>},
    {_T("VerticalLayout"), &Make<CVerticalLayoutUI>},
    {_T("HorizontalLayout"), &Make<CHorizontalLayoutUI>},
    {_T("Button"), &Make<CButtonUI>},
    {_T("Label"), &Make<CLabelUI>},
    {_T("Text"), &Make<CTextUI>},
    {_T("WebBrowser"), &Make<CWebBrowserUI>},
};

bool IsReservedChild(const CDuiString& name) {
  return name == _T("Font") || name == _T("Image") || name == _T("Default");
}

}  // namespace

CControlUI* CDialogBuilder::CreateKnownControl(LPCWSTR element) {
  const CDuiString name(element);
  for (const Factory& f : kFactories)
    if (name == f.element) return f.create();
  return nullptr;
}

bool CDialogBuilder::ReadLayoutBytes(LPCWSTR name, std::vector<unsigned char>& out) {
  out.clear();
  // If there is a package, its answer is final: a layout it cannot deliver is not looked for on
  // disk.
  if (CSkinPackage* package = UIProcess::GetSkinPackage()) return package->ReadLayout(name, out);
  const std::string path = platform::Utf16ToUtf8((UIProcess::GetResourcePath() + CDuiString(name)).view());
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty or oversized file counts as a failure.
  return !out.empty() && out.size() <= CSkinPackage::kMaxLayoutSize;
}

CControlUI* CDialogBuilder::Create(LPCWSTR name, IDialogBuilderCallback* callback, CPaintManagerUI* manager) {
  std::vector<unsigned char> bytes;
  if (!ReadLayoutBytes(name, bytes)) return nullptr;
  return Create(bytes, callback, manager);
}

CControlUI* CDialogBuilder::Create(const std::vector<unsigned char>& bytes, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager) {
  m_pCallback = callback;
  if (!m_xml.LoadFromMem(bytes.data(), bytes.size())) return nullptr;
  CMarkupNode root = m_xml.GetRoot();
  if (!root.IsValid()) return nullptr;

  // This takes effect before any control is built and is not undone if Parse fails afterwards.
  if (manager) {
    for (CMarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
      if (CDuiString(node.GetName()) != _T("Font")) continue;
      LPCWSTR face = node.GetAttributeValue(_T("name"));
      if (!face) continue;
      LPCWSTR size = node.GetAttributeValue(_T("size"));
      const int height = size ? ui::ParseInt(size) : 12;
      const bool bold = ui::ParseBool(node.GetAttributeValue(_T("bold")));
      const bool underline = ui::ParseBool(node.GetAttributeValue(_T("underline")));
      const bool italic = ui::ParseBool(node.GetAttributeValue(_T("italic")));
      manager->AddFont(face, height, bold, underline, italic);
      if (ui::ParseBool(node.GetAttributeValue(_T("default"))))
        manager->SetDefaultFont(face, height, bold, underline, italic);
    }
    if (CDuiString(root.GetName()) == _T("Window")) {
      for (int i = 0; i < root.GetAttributeCount(); ++i)
        manager->SetWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
    }
  }
  // Reset on each run, so that one layout nested too deeply does not make the next one fail.
  m_bTooDeep = false;
  CControlUI* control = Parse(root, nullptr, manager, 0);
  if (m_bTooDeep) {
    // The partly built tree is thrown away as a whole; deleting its root also deletes the
    // children, which their containers own.
    delete control;
    return nullptr;
  }
  return control;
}

CControlUI* CDialogBuilder::Parse(CMarkupNode parentNode, CControlUI* parent, CPaintManagerUI* manager, int depth) {
  if (depth > kMaxDepth) {
    m_bTooDeep = true;
    return nullptr;
  }
  CControlUI* first = nullptr;
  // Stays null for a parent that is no container; its child controls are still built below, but
  // then deleted.
  auto* container = parent ? static_cast<CContainerUI*>(parent->GetInterface(_T("Container"))) : nullptr;
  for (CMarkupNode node = parentNode.GetChild(); node.IsValid(); node = node.GetSibling()) {
    const CDuiString element(node.GetName());
    // Keeps these names from the callback, which is otherwise asked about elements the table does
    // not know. Below the first level they get no such treatment.
    if (!parent && IsReservedChild(element)) continue;

    CControlUI* control = CreateKnownControl(element);
    if (!control && m_pCallback) control = m_pCallback->CreateControl(element);
    if (!control) continue;  // skipped with everything inside it

    // Children are built and added before this control joins its own parent, so the tree grows
    // from the bottom up.
    if (node.HasChildren()) Parse(node, control, manager, depth + 1);
    if (container) {
      container->Add(control);
    } else if (parent) {
      // A child of a control that holds no children has nowhere to go.
      delete control;
      continue;
    }
    // Attributes come after Add and after the children, so a setter can already reach both sides:
    // a container with "visible" set to false hides the children it holds.
    for (int i = 0; i < node.GetAttributeCount(); ++i) control->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));

    if (!first) {
      first = control;
      // Only the first control directly under the root is built: it is the
      // root control, and further ones would have no parent to live in.
      if (!parent) return first;
    }
  }
  return first;
}
