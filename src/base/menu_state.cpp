/*
 * Holds the menu's selection; LoadProgram assigns InitialMenuState again at each load.
 */
#include "base/menu_state.h"

namespace kesh {

MenuStateRecord MenuState = InitialMenuState;

}  // namespace kesh
