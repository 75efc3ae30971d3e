# Linker maps of the shipped images, and the check that the third-party notices cover every
# runtime part a map shows linked (packaging/notices.py, packaging/third-party.txt).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows" OR MSVC)
  return()
endif()

# GNU ld's -Map names each archive member with its archive's path. lld's own -Map names members
# without their archive, so lld writes the link.exe-style map instead, which does.
if(CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=lld")
  set(_sarnivox_map_option "LINKER:-Xlink=-map:")
else()
  set(_sarnivox_map_option "LINKER:-Map=")
endif()

# Writes the target's linker map beside its other build files; sets MAP_VARIABLE to its path,
# which the target's SARNIVOX_LINK_MAP property holds too.
function(sarnivox_link_map target map_variable)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(map ${binary_dir}/${target}.map)
  target_link_options(${target} PRIVATE "${_sarnivox_map_option}${map}")
  set_target_properties(${target} PROPERTIES SARNIVOX_LINK_MAP ${map})
  set(${map_variable} ${map} PARENT_SCOPE)
endfunction()
