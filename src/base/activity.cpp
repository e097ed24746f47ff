#include "base/activity.h"

namespace kesh {

Activity ReaderActivity = Activity::Menu;

}  // namespace kesh
