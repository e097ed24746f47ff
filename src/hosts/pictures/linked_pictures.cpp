#include "hosts/pictures/pictures_module.h"

namespace hosts {

// Linked into this process: always there.
const PicturesModule* Pictures(std::string*) {
  return KeshPicturesModule();
}

}  // namespace hosts
