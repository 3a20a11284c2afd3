# Run at build time (cmake -P): writes the version header, touching it only when the version or
# the commit changed, so an unchanged tree rebuilds nothing.
#   -DSOURCE_DIR=... -DOUTPUT=... -DZUMI_VERSION=...
set(ZUMI_COMMIT "unknown")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit)
    set(ZUMI_COMMIT "${commit}")
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      string(APPEND ZUMI_COMMIT "-dirty")
    endif()
  endif()
endif()
configure_file("${SOURCE_DIR}/cmake/BuildVersion.h.in" "${OUTPUT}" @ONLY)
