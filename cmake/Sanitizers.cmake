# Two builds beside the plain one, each in a folder of its own: the whole
# tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test --sanitize), and the fuzz targets driven by libFuzzer,
# sanitized the same way (scripts/fuzz, clang only).
option(ZELQAR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZELQAR_FUZZ "Build the fuzz targets for libFuzzer, sanitized (clang)" OFF)

if(ZELQAR_SANITIZE OR ZELQAR_FUZZ)
  # Undefined behaviour stops the program (UBSAN_OPTIONS halt_on_error,
  # set by tests/sanitize/options.sh), unless a suppression there says why
  # a finding in a library is not ours.
  set(sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer)
  add_compile_options(${sanitizer_flags})
  add_link_options(${sanitizer_flags})
endif()

if(ZELQAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZELQAR_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for libFuzzer everywhere; only the fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
