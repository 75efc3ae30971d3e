# The layers of layers.txt as build targets: each layer's target is compiled against an include
# folder of its own that holds only the folders the layer may reach, so an include that points
# up or sideways does not compile.

file(STRINGS ${PROJECT_SOURCE_DIR}/layers.txt _sarnivox_layer_lines REGEX "^[a-z]")
set(SARNIVOX_LAYERS)
foreach(_line IN LISTS _sarnivox_layer_lines)
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(POP_FRONT _fields _layer)
  list(APPEND SARNIVOX_LAYERS ${_layer})
  set(_sarnivox_layer_edges_${_layer} ${_fields})
endforeach()

# Every folder that `layer` reaches, itself included, following the table's edges.
function(sarnivox_layer_reach layer out)
  set(reached ${layer})
  set(pending ${layer})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT DEFINED _sarnivox_layer_edges_${current} AND NOT current IN_LIST SARNIVOX_LAYERS)
      message(FATAL_ERROR "layers.txt: no layer named ${current}")
    endif()
    foreach(next IN LISTS _sarnivox_layer_edges_${current})
      if(NOT next IN_LIST reached)
        list(APPEND reached ${next})
        list(APPEND pending ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Compiles `target` as part of `layer`: its include root shows the folders the layer reaches.
function(sarnivox_in_layer target layer)
  sarnivox_layer_reach(${layer} reached)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS reached)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# A layer's portable library, sarnivox_<layer>: its sources compiled in the layer, linked to the
# layers below it. A layer without portable sources is an interface target that carries only
# the edges.
function(sarnivox_layer layer)
  set(target sarnivox_${layer})
  if(ARGN)
    add_library(${target} STATIC ${ARGN})
    sarnivox_in_layer(${target} ${layer})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  foreach(below IN LISTS _sarnivox_layer_edges_${layer})
    target_link_libraries(${target} ${scope} sarnivox_${below})
  endforeach()
endfunction()

# The same layer's win/ folder, sarnivox_<layer>_win: linked to its portable part and to the
# Windows parts of the layers below it. Call after those.
function(sarnivox_windows_layer layer)
  set(target sarnivox_${layer}_win)
  add_library(${target} STATIC ${ARGN})
  sarnivox_in_layer(${target} ${layer})
  target_link_libraries(${target} PUBLIC sarnivox_${layer})
  foreach(below IN LISTS _sarnivox_layer_edges_${layer})
    if(TARGET sarnivox_${below}_win)
      target_link_libraries(${target} PUBLIC sarnivox_${below}_win)
    endif()
  endforeach()
endfunction()
