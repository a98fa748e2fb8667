// A frame of the stand-in browser's page: the dispatch its events carry, and
// its document.
#pragma once

#include <exdisp.h>

#include "ComFace.h"
#include "StandInDocument.h"

namespace standin {

class Frame final : public ComObject {
 public:
  Frame();
  IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(browser_.get()); }
  // Takes over the caller's reference.
  void SetDocument(Document* document);

 private:
  ~Frame() override { SetDocument(nullptr); }
  void* Find(REFIID iid) override;

  Face<IWebBrowser2> browser_;
  Document* document_ = nullptr;
};

}  // namespace standin
