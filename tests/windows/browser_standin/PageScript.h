// The pages the stand-in browser knows and the actions a test asks of it,
// from the UTF-8 text file named by the environment variable
// MC_BROWSER_SCRIPT. The browser reads the file again whenever it looks for
// new actions, so a test appends actions while the program runs.
//
//   page URL TITLE...        the document at URL has that title (may be empty)
//   frame URL FRAME-URL      the page at URL holds a frame that loads FRAME-URL
//   do N ACTION [ARGUMENT]   browser N (1 = the first created) acts once:
//       navigate URL         the page navigates its top-level window to URL
//       navigate-frame URL   the page's first frame navigates to URL
//       script-error         a script of the page fails
//       download URL         the page starts a download of URL
//       key VK               a key is typed into the page (a key-down and a
//                            key-up of that virtual key through the
//                            program's message queue)
//       click, right-click   the left or right button is clicked in the page
//
// Addresses that the script does not name are pages without a title or
// frames. Lines starting with # are comments.
#pragma once

#include <string>
#include <vector>

namespace standin {

struct Page {
  std::wstring title;
  std::vector<std::wstring> frames;
};

struct Action {
  int browser = 0;
  std::string verb;
  std::wstring argument;
};

class PageScript {
 public:
  static PageScript Read();
  static PageScript Parse(const std::string& text);

  Page Find(const std::wstring& url) const;
  // The actions for one browser, in the order they stand.
  std::vector<Action> ActionsOf(int browser) const;

 private:
  struct Entry {
    std::wstring url;
    Page page;
  };
  Entry& Define(const std::wstring& url);

  std::vector<Entry> pages_;
  std::vector<Action> actions_;
};

}  // namespace standin
