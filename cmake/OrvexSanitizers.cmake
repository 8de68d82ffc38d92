# ORVEX_SANITIZE: everything built with AddressSanitizer and UndefinedBehaviorSanitizer; any
# finding ends the process (scripts/check-sanitizers runs the suite so).
# ORVEX_FUZZ: also coverage for libFuzzer and the fuzz/ targets (clang only).
option(ORVEX_SANITIZE "Build with -fsanitize=address,undefined" OFF)
option(ORVEX_FUZZ "Build the libFuzzer targets in fuzz/ (clang; implies ORVEX_SANITIZE)" OFF)

if(ORVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVEX_FUZZ needs clang++ (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  set(ORVEX_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ORVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
