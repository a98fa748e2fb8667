// Whether pages are composited on the graphics processor: the choice per
// renderer, the user's variable, and the view settings that follow it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/webkit/Compositing.h"
#include "platform/webkit/WebContext.h"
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

// The views composite exactly when the engine's variable lets it: the
// launcher's software choice and the user's own value alike.
TEST(Compositing, ViewSettingsFollowTheEnginesVariable) {
  const struct {
    std::optional<std::string> variable;
    WebKitHardwareAccelerationPolicy expected;
  } cases[] = {
      {std::string("1"), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {std::string("yes"), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {std::string(""), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {std::string("0"), WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS},
      {std::nullopt, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS},
  };
  for (const auto& c : cases) {
    ScopedEnv variable("WEBKIT_DISABLE_COMPOSITING_MODE", c.variable);
    WebKitSettings* settings = platform::webkit::NewViewSettings();
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings), c.expected) << c.variable.value_or("unset");
    g_object_unref(settings);
  }
}

}  // namespace
