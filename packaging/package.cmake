# Makes one release package from a Windows build, bit for bit the same from the same sources:
# cmake -D KIND=zip|msi -D SOURCE_DIR= -D BUILD_DIR= -D VERSION= -D PACKAGE_DIR= -D WXS= -P package.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS KIND SOURCE_DIR BUILD_DIR VERSION PACKAGE_DIR WXS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "package.cmake: -D ${var}=... is missing")
  endif()
endforeach()

# Every time in the package is the time of the last commit (or SOURCE_DATE_EPOCH, when the
# caller sets it), never the time of the build.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT epoch)
    message(FATAL_ERROR "package.cmake: ${SOURCE_DIR} is no git checkout; set SOURCE_DATE_EPOCH")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH.
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)

# The installed layout, every file dated alike (the MSI's cabinet keeps file times too).
set(name Sarnivox-${VERSION}-win32)
set(stage ${BUILD_DIR}/package-stage/${KIND})
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}/${name}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
if(KIND STREQUAL "msi")
  # The simulated component is for rehearsals on test machines: the ZIP has it, the MSI does not.
  file(REMOVE_RECURSE ${stage}/${name}/tools)
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
list(TRANSFORM files PREPEND ${stage}/ OUTPUT_VARIABLE paths)
execute_process(COMMAND touch -h -d @${epoch} ${paths} COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${PACKAGE_DIR})

if(KIND STREQUAL "zip")
  # Info-ZIP's zip, as cmake's archiver would record access and change times too: sorted entries,
  # no directory entries, no extra fields (-X). Its DOS times are local: the zone is fixed.
  find_program(zip_path zip)
  if(NOT zip_path)
    message(FATAL_ERROR "package.cmake: zip not found (tools/wine/install-deps.sh installs it)")
  endif()
  set(output ${PACKAGE_DIR}/${name}.zip)
  file(REMOVE ${output})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${zip_path} -q -X -D ${output} ${files}
                  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
elseif(KIND STREQUAL "msi")
  foreach(tool IN ITEMS wixl msibuild faketime)
    find_program(${tool}_path ${tool})
    if(NOT ${tool}_path)
      message(FATAL_ERROR "package.cmake: ${tool} not found (tools/wine/install-deps.sh installs it)")
    endif()
  endforeach()
  # The upgrade code is fixed in the .wxs and names the product line. The product code changes
  # with the version, as a major upgrade wants; the package code with any byte of the package.
  file(STRINGS ${WXS} upgrade_line REGEX "UpgradeCode=\"[0-9A-F-]+\"")
  string(REGEX MATCH "[0-9A-F]+-[0-9A-F-]+" upgrade_code "${upgrade_line}")
  string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
  file(SHA256 ${WXS} content)
  foreach(file IN LISTS files)
    file(SHA256 ${stage}/${file} hash)
    string(APPEND content " ${file} ${hash}")
  endforeach()
  string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${VERSION}${content}"
         TYPE SHA1 UPPER)

  set(output ${PACKAGE_DIR}/Sarnivox-${VERSION}.msi)
  file(REMOVE ${output} ${output}.part)
  # wixl takes no absolute source path and dates the summary with the clock; msibuild then sets
  # the package code, which wixl always draws at random.
  set(fixed_clock ${CMAKE_COMMAND} -E env TZ=UTC ${faketime_path} -f "${stamp}")
  execute_process(COMMAND ${fixed_clock} ${wixl_path} --arch x86 -D Version=${VERSION}
                          -D ProductCode=${product_code} -o ${output}.part ${WXS}
                  WORKING_DIRECTORY ${stage}/${name} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${fixed_clock} ${msibuild_path} ${output}.part
                          -s "Sarnivox ${VERSION}" Sarnivox "Intel;1033" "{${package_code}}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${output}.part ${output})
else()
  message(FATAL_ERROR "package.cmake: KIND must be zip or msi, not ${KIND}")
endif()
message(STATUS "${output}")
