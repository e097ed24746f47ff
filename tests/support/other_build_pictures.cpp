// A pictures module from another build: its table is not of this program's version.
#include "hosts/pictures/pictures_module.h"

extern "C" const hosts::PicturesModule* KeshPicturesModule() {
  static const hosts::PicturesModule module{hosts::PicturesModuleVersion + 1, nullptr, nullptr,
                                            nullptr};
  return &module;
}
