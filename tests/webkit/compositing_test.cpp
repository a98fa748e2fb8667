// Whether pages are composited on the graphics processor: the choice per
// renderer, the user's variable, and how the engine reads that variable.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/webkit/Compositing.h"
#include "unit/TestEnvironment.h"

namespace {

using platform::webkit::ChooseCompositing;
using platform::webkit::Compositing;

TEST(Compositing, HardwareRenderersCompositeAndSoftwareOrNoneDrawOnTheProcessor) {
  const struct {
    const char* renderer;
    Compositing expected;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", Compositing::kSoftware},
      {"softpipe", Compositing::kSoftware},
      {"Mesa DRI swrast", Compositing::kSoftware},
      {"SWRAST", Compositing::kSoftware},
      {"vgem", Compositing::kSoftware},
      {"Microsoft Basic Render Driver (Software Adapter)", Compositing::kSoftware},
      {"", Compositing::kSoftware},  // no render node: Mesa would draw with llvmpipe
      {"  \n", Compositing::kSoftware},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Compositing::kGpu},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", Compositing::kGpu},
      {"i915", Compositing::kGpu},
      {"amdgpu", Compositing::kGpu},
      {"nvidia", Compositing::kGpu},
      {"virtio_gpu", Compositing::kGpu},
      {"unknown render device", Compositing::kGpu},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseCompositing(nullptr, c.renderer), c.expected) << c.renderer;
}

TEST(Compositing, AVariableTheUserSetWinsEitherWayOnEitherRenderer) {
  for (const char* value : {"1", "0", ""}) {
    for (const char* renderer : {"llvmpipe", "amdgpu", ""}) {
      EXPECT_EQ(ChooseCompositing(value, renderer), Compositing::kUserChoice) << value << " " << renderer;
    }
  }
}

TEST(Compositing, MesaToldToDrawInSoftwareIsASoftwareRenderer) {
  for (const char* value : {"1", "true"}) {
    ScopedEnv forced("LIBGL_ALWAYS_SOFTWARE", std::string(value));
    EXPECT_EQ(ChooseCompositing(nullptr, platform::webkit::FindRenderer()), Compositing::kSoftware) << value;
  }
  ScopedEnv notForced("LIBGL_ALWAYS_SOFTWARE", std::string("0"));
  const std::string renderer = platform::webkit::FindRenderer();
  EXPECT_EQ(renderer.empty(), platform::webkit::FirstRenderNode().empty()) << renderer;
}

// The views composite exactly when the engine's variable lets them: the
// launcher's software choice and the user's own value alike, read as the
// engine reads it.
TEST(Compositing, TheEnginesVariableDisablesCompositingWhenSetToAnythingButZero) {
  const struct {
    const char* variable;
    bool disabled;
  } cases[] = {{"1", true}, {"yes", true}, {"", true}, {"00", true}, {"0", false}, {nullptr, false}};
  for (const auto& c : cases)
    EXPECT_EQ(platform::webkit::CompositingDisabled(c.variable), c.disabled) << (c.variable ? c.variable : "unset");
}

}  // namespace
