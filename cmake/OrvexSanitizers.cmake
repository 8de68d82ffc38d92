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

# In a sanitizer build every executable keeps the libraries it loads mapped to its end
# (dlclose does nothing), so that leak reports can name the frames of the unloaded Vulkan
# driver. Called once at the end of the top folder, when every target exists.
function(orvex_keep_libraries_loaded_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/KeepLibrariesLoaded.c)
      target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    orvex_keep_libraries_loaded_in(${subdir})
  endforeach()
endfunction()
