#include <string>

#include "hosts/modules/program_module.h"
#include "hosts/pictures/pictures_module.h"

namespace hosts {

// Loaded at the first picture, once for the whole run whichever thread asks.
const PicturesModule* Pictures(std::string* why) {
  struct Loaded {
    const PicturesModule* module = nullptr;
    std::string problem;
  };
  static const Loaded loaded = [] {
    Loaded result;
    result.module = LoadModule<PicturesModule>(PicturesModuleFile, PicturesModuleEntry,
                                               PicturesModuleVersion, &result.problem);
    if (result.module == nullptr)
      result.problem = "cannot load the pictures module: " + result.problem;
    return result;
  }();
  if (loaded.module == nullptr && why != nullptr) *why = loaded.problem;
  return loaded.module;
}

}  // namespace hosts
