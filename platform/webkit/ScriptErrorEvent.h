// The event object of an uncaught script error, as the host reads it while
// the error is reported: the properties "errorLine", "errorCharacter",
// "errorCode", "errorMessage" and "errorUrl" through IDispatch.
#pragma once

#include <string>
#include <utility>

#include "platform/core/ComObject.h"
#include "platform/webbrowser.h"

namespace platform::webkit {

class ScriptErrorEvent final : public core::DispatchObject<IHTMLEventObj> {
 public:
  ScriptErrorEvent(long line, long character, std::u16string message, std::u16string url)
      : line_(line), character_(character), message_(std::move(message)), url_(std::move(url)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override;
  // Names are matched without regard to ASCII case, as script property
  // names of this object model are.
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

 private:
  ~ScriptErrorEvent() override = default;

  long line_;
  long character_;
  std::u16string message_;
  std::u16string url_;
};

}  // namespace platform::webkit
