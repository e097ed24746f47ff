#include "hosts/pictures/pictures_module.h"

#include "hosts/pictures/png_codec.h"
#include "hosts/pictures/zlib_packing.h"

// The one name the module shows; everything else in it is hidden, so that neither
// side's functions are ever bound to the other's.
extern "C" __attribute__((visibility("default"))) const hosts::PicturesModule*
KeshPicturesModule() {
  static const hosts::PicturesModule module{hosts::PicturesModuleVersion, hosts::EncodePng,
                                            hosts::DecodePng, hosts::ZlibPack};
  return &module;
}
