/*
 * Holds the single screen state shared program-wide, starting at the menu.
 */
#include "reader_state/activity.h"

namespace kesh {

Activity ReaderActivity = Activity::Menu;

}  // namespace kesh
