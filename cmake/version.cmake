# Writes OUTPUT, the source of the text that `kesh --version` prints: the project's
# version, and the checkout's git description when the sources are a checkout of
# their own. It runs at every build and rewrites the file only when the text changed.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P version.cmake
set(text "${VERSION}")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE failed)
  # Sources unpacked inside some other checkout are no checkout of their own.
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --tags --always --dirty
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE failed)
    if(NOT failed AND described)
      set(text "${VERSION} (git ${described})")
    endif()
  endif()
endif()
set(contents "// Written by cmake/version.cmake at build time.\n#include \"app/version.h\"\n\nnamespace app {\n\nconst char* VersionText() { return \"${text}\"; }\n\n}  // namespace app\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL contents)
  file(WRITE ${OUTPUT} "${contents}")
endif()
