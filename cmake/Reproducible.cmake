# Bit-for-bit reproducible Windows images: the same sources give the same bytes whatever the
# clone's path and the time of the build. Included before the first target.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows" OR MSVC)
  return()
endif()

# The linkers would write the time of the link into the COFF header (and GNU ld into the export
# directory too); the checksum follows from it. Zero is the conventional fixed value.
add_link_options(LINKER:--no-insert-timestamp)
# Symbol tables name the objects by their build paths: Release images carry none. Nothing else of
# either path reaches a Release image (no debug information; NDEBUG takes __FILE__ out of assert).
add_link_options($<$<CONFIG:Release>:-s>)
