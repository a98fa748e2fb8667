/*
 * Forwards clip calls to the painter, which keeps the stack itself.
 */
#include "ui/UIPaintContext.h"

#include "ui/Painter.h"

void UIPaintContext::PushClip(const RECT& rc) { painter_.PushClip(rc); }

void UIPaintContext::PopClip() { painter_.PopClip(); }

RECT UIPaintContext::Clip() const { return painter_.ClipRect(); }
