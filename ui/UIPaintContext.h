// What a control paints with: the window's painter (pixels and clip stack)
// and the memory DC over the same pixels for text.
#pragma once

#include "platform/win32.h"
#include "ui/Painter.h"

class CPaintManagerUI;

class UIPaintContext {
 public:
  UIPaintContext(Painter& painter, HDC hdc, CPaintManagerUI* manager) : painter_(painter), hdc_(hdc), manager_(manager) {}

  Painter& painter() { return painter_; }
  // The DC over the painter's pixels; whoever takes it may write them.
  HDC hdc() const {
    painter_.PixelsWrittenElsewhere();
    return hdc_;
  }
  CPaintManagerUI* manager() const { return manager_; }

  // The clip is the intersection of every pushed rectangle.
  void PushClip(const RECT& rc);
  void PopClip();
  RECT Clip() const;

 private:
  Painter& painter_;
  HDC hdc_;
  CPaintManagerUI* manager_;
};

// Restores the clip on scope exit.
class UIClipSaver {
 public:
  UIClipSaver(UIPaintContext& ctx, const RECT& rc) : ctx_(ctx) { ctx_.PushClip(rc); }
  ~UIClipSaver() { ctx_.PopClip(); }
  UIClipSaver(const UIClipSaver&) = delete;
  UIClipSaver& operator=(const UIClipSaver&) = delete;

 private:
  UIPaintContext& ctx_;
};
