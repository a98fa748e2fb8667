/*
 * Decides whether pages are composited on the GPU by testing the renderer's name against known
 * software renderers. FindRenderer supplies that name from the environment or from sysfs, with
 * FirstRenderNode picking the device, and ChooseCompositing turns it into a choice. The functions
 * keep no state.
 */
#include "platform/webkit/Compositing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform::webkit {

namespace {

// Renderers that draw on the processor: Mesa's software rasterizers and the
// kernel's virtual GEM device, which only shares memory.
constexpr std::string_view kSoftwareRenderers[] = {"llvmpipe", "softpipe", "swrast", "vgem", "software"};

// The match is a substring test on a lowercased copy, so "llvmpipe (LLVM 15.0.6, 256 bits)" and
// "Software Rasterizer" both count, while "amdgpu" does not.
bool NamesSoftware(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kSoftwareRenderers), std::end(kSoftwareRenderers),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace

Compositing ChooseCompositing(const char* userVariable, std::string_view renderer) {
  // The user's setting is tested for presence only, so even "0" or an empty value wins over the
  // renderer.
  if (userVariable != nullptr) return Compositing::kUserChoice;
  if (renderer.find_first_not_of(" \t\n") == std::string_view::npos || NamesSoftware(renderer))
    return Compositing::kSoftware;
  return Compositing::kGpu;
}

bool CompositingDisabled(const char* variable) { return variable != nullptr && std::strcmp(variable, "0") != 0; }

std::string FirstRenderNode() {
  std::error_code error;
  std::string first;
  int lowest = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) != 0) continue;
    // The digits start after the seven characters of "renderD". Directory order is unspecified, so
    // the lowest number is kept: 128 wins over 129 whichever is listed first.
    const int number = std::atoi(name.c_str() + 7);
    if (lowest < 0 || number < lowest) {
      lowest = number;
      first = entry.path().string();
    }
  }
  return first;
}

std::string FindRenderer() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0) return "llvmpipe";
  const std::string node = FirstRenderNode();
  if (node.empty()) return {};
  std::error_code error;
  // The link's last path component is the driver's name, such as "amdgpu".
  const std::filesystem::path driver = std::filesystem::read_symlink(
      "/sys/class/drm" / std::filesystem::path(node).filename() / "device" / "driver", error);
  // A render node whose driver cannot be read is still a device to render on.
  return error ? "unknown render device" : driver.filename().string();
}

}  // namespace platform::webkit
