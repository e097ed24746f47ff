#include "reader_state/menu_state.h"

namespace kesh {

MenuStateRecord MenuState = InitialMenuState;

}  // namespace kesh
