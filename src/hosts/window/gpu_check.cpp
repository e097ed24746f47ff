/*
 * Decides between GPU and processor drawing from hints, the environment, device files and the
 * display server, without loading a GL driver. An explicit SDL render driver settles it first;
 * after that, one failed test is enough for Surface, and Renderer needs them all to pass.
 */
#include "hosts/window/gpu_check.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace hosts {
namespace {

namespace fs = std::filesystem;

// Kernel drivers with render nodes that draw on the processor.
constexpr const char* SoftwareDrivers[] = {"vgem", "vkms"};

// An empty value and exactly "0" count as not set; anything else, even "no", counts as set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// An X server without direct rendering gives every client a GL on the processor.
bool ServerRendersDirectly(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
           XQueryExtension(info.info.x11.display, "DRI2", &opcode, &event, &error);
  }
#endif
  return info.subsystem == SDL_SYSWM_WAYLAND;
}

}  // namespace

bool HardwareRenderNode(const std::string& dev_dri, const std::string& sys_class_drm) {
  std::error_code error;
  // A folder that cannot be opened sets the error and yields no entries, so the answer is false.
  for (const auto& entry : fs::directory_iterator(dev_dri, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) != 0) continue;
    if (::access(entry.path().c_str(), R_OK | W_OK) != 0) continue;
    // The link's last component is the driver's name: a target ending in "drivers/vgem" gives
    // "vgem", which is in the table, so that node is passed over.
    const fs::path driver =
        fs::read_symlink(fs::path(sys_class_drm) / name / "device/driver", error);
    if (error) continue;
    const std::string driver_name = driver.filename().string();
    bool software = false;
    for (const char* known : SoftwareDrivers) software = software || driver_name == known;
    if (!software) return true;
  }
  return false;
}

Drawing ChooseDrawing(SDL_Window* window) {
  if (const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER); chosen != nullptr && *chosen) {
    return SDL_strcasecmp(chosen, "software") == 0 ? Drawing::Surface : Drawing::Renderer;
  }
  if (Set("LIBGL_ALWAYS_SOFTWARE")) return Drawing::Surface;
  if (!HardwareRenderNode("/dev/dri", "/sys/class/drm")) return Drawing::Surface;
  return ServerRendersDirectly(window) ? Drawing::Renderer : Drawing::Surface;
}

}  // namespace hosts
