# Exploit mitigations for every image the Windows build links (program, component, tools), and
# the checks that find them in the built images. Included before the first target.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows" OR MSVC)
  return()
endif()

# A canary on each function with a local array or an address-taken local. libssp comes in
# statically with the rest of the runtime; it imports ADVAPI32 only, for the canary's random value.
add_compile_options(-fstack-protector-strong)
add_link_options(
  -fstack-protector-strong
  # Nothing registers an SEH handler (C++ exceptions unwind by DWARF tables), so the image says
  # so instead of carrying a SafeSEH table.
  LINKER:--no-seh
  # ASLR and DEP, asked for explicitly rather than left to the linker's defaults.
  LINKER:--dynamicbase
  LINKER:--nxcompat)

# The resource script embeds the manifest (and the icon); windres's dependency scan misses both.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/Sarnivox.rc APPEND PROPERTY OBJECT_DEPENDS
             ${PROJECT_SOURCE_DIR}/ui/Sarnivox.manifest ${PROJECT_SOURCE_DIR}/ui/Sarnivox.ico)

# Every image linked here must show the mitigations; the checker must catch each one missing.
function(_sarnivox_hardening_tests)
  set(images)
  foreach(target IN ITEMS Sarnivox SarnivoxCheck SimControl MinimalStop UiDriver)
    if(TARGET ${target})
      list(APPEND images $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  set(checks ${PROJECT_SOURCE_DIR}/tests/windows)
  add_test(NAME images.hardening
           COMMAND ${Python3_EXECUTABLE} ${checks}/check_hardening.py ${images})
  add_test(NAME images.checks_find_faults
           COMMAND ${Python3_EXECUTABLE} ${checks}/test_checks.py $<TARGET_FILE:Sarnivox>)
  set_tests_properties(images.checks_find_faults PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endfunction()
# The targets and the Python interpreter are known only once the whole tree has been read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _sarnivox_hardening_tests)
