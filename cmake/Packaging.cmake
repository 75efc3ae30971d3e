# The release packages of the Windows build, both reproducible: the ZIP (program, administrators'
# guide, examples, and the simulated component for rehearsals) and the per-machine MSI (the same
# without the component). `--target zip` and `--target msi` write them to SARNIVOX_PACKAGE_DIR.

set(SARNIVOX_PACKAGE_DIR "${PROJECT_BINARY_DIR}/package" CACHE PATH
    "Folder the zip and msi targets write the release packages to")

# The installed layout is the ZIP's, and the MSI's without tools/.
install(TARGETS Sarnivox RUNTIME DESTINATION .)
if(TARGET SimControl)
  install(TARGETS SimControl LIBRARY DESTINATION tools RUNTIME DESTINATION tools)
endif()
install(FILES docs/deploying.md DESTINATION .)
install(DIRECTORY examples/ DESTINATION examples)

# Both always run (a second or two): their file times come from the last commit, which no file
# dependency would notice.
set(_sarnivox_package_args
    -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D BUILD_DIR=${PROJECT_BINARY_DIR}
    -D VERSION=${PROJECT_VERSION} -D PACKAGE_DIR=${SARNIVOX_PACKAGE_DIR}
    -D WXS=${PROJECT_SOURCE_DIR}/packaging/Sarnivox.wxs)
add_custom_target(zip
  COMMAND ${CMAKE_COMMAND} -D KIND=zip ${_sarnivox_package_args}
          -P ${PROJECT_SOURCE_DIR}/packaging/package.cmake
  COMMENT "Release ZIP in ${SARNIVOX_PACKAGE_DIR}"
  VERBATIM)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -D KIND=msi ${_sarnivox_package_args}
          -P ${PROJECT_SOURCE_DIR}/packaging/package.cmake
  COMMENT "Release MSI in ${SARNIVOX_PACKAGE_DIR}"
  VERBATIM)
foreach(_sarnivox_target IN ITEMS Sarnivox SimControl)
  if(TARGET ${_sarnivox_target})
    add_dependencies(zip ${_sarnivox_target})
  endif()
endforeach()
add_dependencies(msi Sarnivox)

# tools/sign.sh signs what these targets make; its own checks need only the built program.
add_test(NAME release.sign_script
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/test_sign.sh $<TARGET_FILE:Sarnivox>)
