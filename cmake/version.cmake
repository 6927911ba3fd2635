# Writes the program's version file (cmake -P): the project's version, and the
# commit it was built from when the sources are a git checkout ("modified"
# when the checkout has changes). Run at every build; the file is rewritten
# only when its text changes, so an unchanged checkout rebuilds nothing.
#   -DSOURCE_DIR=... -DOUT=... -DVERSION=1.0.0 -DCONFIG=...
set(commit "")
set(modified "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(commit "")
  else()
    execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes ERROR_QUIET)
    if(NOT changes STREQUAL "")
      set(modified ", modified")
    endif()
  endif()
endif()
set(text "${VERSION}")
if(NOT commit STREQUAL "")
  set(text "${VERSION} (commit ${commit}${modified})")
endif()
file(WRITE "${OUT}.new" "// Made by cmake/version.cmake at build time; do not edit.
#include \"io/version.h\"

namespace pna {

const char* version() { return \"${VERSION}\"; }
const char* version_text() { return \"${text}\"; }
const char* build_id() { return \"${text} ${CONFIG}\"; }

}  // namespace pna
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
