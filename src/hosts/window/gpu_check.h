// Whether the picture is drawn through the GPU (an SDL renderer) or by the host
// itself into the window's own memory. A GL driver that turns out to run on the
// processor costs tens of megabytes and many threads to load and more processor
// time than the host's own drawing, so the choice is made from what the system says
// without loading one: a render node of a driver that drives hardware, and on X a
// server that hands out direct rendering.
#pragma once

#include <SDL.h>

#include <string>

namespace hosts {

enum class Drawing { Surface, Renderer };

// SDL_RENDER_DRIVER, when the user set it, decides: "software" is the host's own
// drawing, anything else SDL's renderer of that name. LIBGL_ALWAYS_SOFTWARE asks for
// a GL on the processor, which the host's own drawing beats.
Drawing ChooseDrawing(SDL_Window* window);

// Whether `dev_dri` holds a render node that this process may open and whose driver,
// as `sys_class_drm` names it, drives hardware.
bool HardwareRenderNode(const std::string& dev_dri, const std::string& sys_class_drm);

}  // namespace hosts
