# Bit-for-bit reproducible Windows images: the same sources give the same bytes whatever the
# clone's path and the time of the build. Included before the first target.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows" OR MSVC)
  return()
endif()

# Neither path reaches the objects (file names in symbols, __FILE__).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
# The linkers would write the time of the link into the COFF header (and GNU ld into the export
# directory too); the checksum follows from it. Zero is the conventional fixed value.
add_link_options(LINKER:--no-insert-timestamp)
# Symbol tables name the objects by their build paths; shipped images carry none.
add_link_options($<$<CONFIG:Release>:-s>)
