// Which of the display's reports about a window's place and size are the
// answers to the program's own requests, and which are the doing of the
// window manager or the user. Pure bookkeeping: no display.
//
// The display answers requests late, in steps, and (under load, through a
// busy window manager) after the program has asked again. A report that
// equals something the program asked is never the user's doing: the window's
// geometry is what the program last asked for, unless the window manager or
// the user really changed it, which shows as a rectangle the program never
// asked for.
#pragma once

#include <deque>

#include "platform/win32.h"

namespace platform::gtk {

class GeometryRequests {
 public:
  enum class Report {
    kAnswer,    // the latest request was carried out
    kOnTheWay,  // an older request, or a step on the way to the latest
    kStale,     // an older request carried out after the latest one: ask for the latest again
    kDisplays,  // the window manager's or the user's: the window is there now
  };

  // The program asked the display for r; it is the latest request from now on.
  void Asked(const RECT& r);
  // Sorts a report and notes an answer.
  Report Classify(const RECT& got);
  // The display's word was taken: what was asked before no longer counts.
  void Forget();
  // Whether the latest request may be asked again after the display left it
  // (a few times, so that two parties that disagree do not loop).
  bool MayAskAgain();

  bool HasLatest() const { return !asked_.empty(); }
  const RECT& Latest() const { return asked_.back(); }

 private:
  // Recent requests, oldest first; the last is the latest.
  std::deque<RECT> asked_;
  bool answered_ = false;
  // Times the latest request was asked again after a stale report.
  int reasked_ = 0;
};

}  // namespace platform::gtk
