// Whether the engine composites pages on the graphics processor or draws
// them on the processor. Compositing pays where a hardware renderer does the
// work (the play stage of a WebGL or canvas game depends on it); with only a
// software renderer it costs memory and processor time for nothing, and now
// and then seconds of start-up.
#pragma once

#include <string>
#include <string_view>

namespace platform::webkit {

enum class Compositing {
  kUserChoice,  // WEBKIT_DISABLE_COMPOSITING_MODE is set: the engine follows it
  kGpu,         // a hardware renderer: the engine composites on it
  kSoftware,    // only a software renderer, or none: pages are drawn on the processor
};

// The choice for a machine whose renderer is named renderer (a GL renderer
// such as "llvmpipe (LLVM 15.0.6, 256 bits)", or the kernel driver of its
// render node such as "amdgpu"; empty where there is none). userVariable is
// WEBKIT_DISABLE_COMPOSITING_MODE as the user set it, or null.
Compositing ChooseCompositing(const char* userVariable, std::string_view renderer);

// Whether the engine reads the variable's value as "no compositing": set to
// anything but "0".
bool CompositingDisabled(const char* variable);

// The first render node of the machine (/dev/dri/renderD128 on most), or
// empty where there is none.
std::string FirstRenderNode();

// The renderer the engine's GL would use, found without loading a GL
// driver (asking EGL loads one: tens of MiB and a tenth of a second or
// more), in a fraction of a millisecond: the kernel driver of the first
// render node, "llvmpipe" where Mesa is told to draw in
// software (LIBGL_ALWAYS_SOFTWARE), empty without a render node.
std::string FindRenderer();

}  // namespace platform::webkit
