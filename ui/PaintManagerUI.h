// CPaintManagerUI: one per skinned window. It holds the window's control
// tree, focus, hover and capture, the window attributes of its layout, its
// fonts and images, and turns window messages into control events and paints.
// What the process shares between the windows is UIProcess's.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32.h"
#include "ui/DuiString.h"
#include "ui/UIDefine.h"
#include "ui/UIProcess.h"

class CControlUI;
class CImageTable;
class CSkinPackage;
struct TImageInfo;

struct TFontInfo {
  HFONT hFont = nullptr;
  CDuiString sFontName;
  int iSize = 0;
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
  TEXTMETRICW tm{};
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // The kit's names for the module handles and the message loop, which
  // start-up and the windows call; they are UIProcess's.
  static void SetInstance(HINSTANCE instance) { UIProcess::SetInstance(instance); }
  static HINSTANCE GetInstance() { return UIProcess::GetInstance(); }
  static void SetResourceDll(HINSTANCE instance) { UIProcess::SetResourceDll(instance); }
  static HINSTANCE GetResourceDll() { return UIProcess::GetResourceDll(); }
  static void MessageLoop() { UIProcess::MessageLoop(); }

  // ---- per window -----------------------------------------------------------------------
  void Init(HWND hwnd);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot.get(); }
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  // Drops every reference to the control and its subtree (focus, hover,
  // capture, names) before it goes away.
  void ReapObjects(CControlUI* control);

  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(LPCWSTR name) const;

  // Window attributes of the layout.
  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = SIZE{cx, cy}; }
  // Per-pixel alpha ("bktrans").
  bool IsLayered() const { return m_bLayered; }
  void SetLayered(bool layered);
  void SetWindowAttribute(LPCWSTR name, LPCWSTR value);

  // Fonts, numbered from 0 in document order.
  HFONT AddFont(LPCWSTR name, int size, bool bold, bool underline, bool italic);
  void SetDefaultFont(LPCWSTR name, int size, bool bold, bool underline, bool italic);
  const TFontInfo* GetDefaultFontInfo();
  const TFontInfo* GetFontInfo(int index);
  int GetFontCount() const { return static_cast<int>(m_aFonts.size()); }
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }

  // Images of this window.
  CImageTable& Images();
  const TImageInfo* GetImageEx(LPCWSTR name, LPCWSTR type = nullptr, DWORD mask = 0);
  // Starts decoding the image files an image string names (see
  // CImageTable::Prefetch).
  void PrefetchImages(LPCWSTR imageString);
  // Registers a ready bitmap (a 32-bit DIB section) under a name.
  bool AddImage(LPCWSTR name, HBITMAP bitmap, int width, int height, bool alpha);

  // Notifications and filters.
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(CControlUI* control, LPCWSTR type, WPARAM wParam = 0, LPARAM lParam = 0);
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddTranslateAccelerator(ITranslateAccelerator* translator);
  bool RemoveTranslateAccelerator(ITranslateAccelerator* translator);

  // Focus, hover, capture.
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  bool SetNextTabControl(bool forward = true);
  void SetCapture();
  void ReleaseCapture();
  void SetHandCursor();
  bool IsCaptured() const { return m_bMouseCapture; }

  void NeedUpdate();
  void Invalidate(const RECT& rc);
  void Invalidate();

  // The window's message handling for the controls; true when it answered.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // Key pre-translation of this window (translators, filters, Tab).
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool TranslateAccelerator(MSG* msg);

  // Drawing helpers the controls use.
  bool DrawImageString(class UIPaintContext& ctx, const RECT& rcControl, const RECT& rcPaint, LPCWSTR image);
  void DrawText(class UIPaintContext& ctx, const RECT& rc, LPCWSTR text, DWORD color, int font, UINT style);
  void FillRect(class UIPaintContext& ctx, const RECT& rc, DWORD color);

 private:
  void LayoutIfNeeded();
  void ScheduleLayeredPaint();
  void Paint(const RECT& rcPaint);
  void EnsureOffscreen(int width, int height);
  void ReleaseOffscreen();
  CControlUI* HitControl(POINT pt) const;
  void SetHot(CControlUI* control, POINT pt);

  HWND m_hWndPaint = nullptr;
  std::unique_ptr<CControlUI> m_pRoot;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  bool m_bMouseCapture = false;
  bool m_bMouseTracking = false;
  bool m_bUpdateNeeded = true;
  POINT m_ptLastMousePos{-1, -1};

  SIZE m_szInitWindowSize{};
  RECT m_rcSizeBox{};
  RECT m_rcCaption{};
  SIZE m_szRoundCorner{};
  SIZE m_szMinWindow{};
  SIZE m_szMaxWindow{};
  bool m_bLayered = false;
  // A window with per-pixel alpha gets no WM_PAINT once it has shown its
  // content; the kit posts itself kMsgLayeredPaint instead.
  bool m_bLayeredPaintPending = false;

  std::vector<TFontInfo> m_aFonts;
  TFontInfo m_DefaultFontInfo;
  bool m_bOwnDefaultFont = false;
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;

  std::unique_ptr<CImageTable> m_pImages;

  std::vector<INotifyUI*> m_aNotifiers;
  std::vector<IMessageFilterUI*> m_aPreMessageFilters;
  std::vector<ITranslateAccelerator*> m_aTranslateAccelerators;

  HDC m_hDcOffscreen = nullptr;
  HBITMAP m_hbmpOffscreen = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
  std::uint32_t* m_pOffscreenBits = nullptr;
  int m_offscreenWidth = 0;
  int m_offscreenHeight = 0;
};
