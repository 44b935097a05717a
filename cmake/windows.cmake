# The Windows build (included from the top-level CMakeLists.txt when cross-compiling with
# cmake/*-w64-mingw32.cmake): the real Windows headers stand in for the layer's
# platform/win32/win32*.h, the layer itself is not built, resources are real resources, and
# everything links statically.
#   VEXO_HOST_BUILD: a native build folder holding demo.vxo, closing_video.cpp and
#   icon/vexoplay.ico, icon/blank.cur (scripts/windows.sh makes them).
set(VEXO_HOST_BUILD "" CACHE PATH "Native build folder with the generated demo, closing animation and icon")
if(NOT VEXO_HOST_BUILD)
  message(FATAL_ERROR "The Windows build needs VEXO_HOST_BUILD (see scripts/windows.sh)")
endif()

include_directories(BEFORE ${CMAKE_SOURCE_DIR}/platform/windows/include)
add_compile_definitions(_USE_MATH_DEFINES WINVER=0x0601 _WIN32_WINNT=0x0601)
add_link_options(-static)
# GetProcAddress answers a generic function pointer that each caller casts to its type.
add_compile_options(-Wno-cast-function-type)
enable_language(RC)

find_package(PNG REQUIRED)
find_package(SndFile REQUIRED CONFIG)
add_library(PkgConfig::SNDFILE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SNDFILE INTERFACE SndFile::sndfile)

# What stands where the layer stands: a few glue files over the real services.
file(GLOB windows_files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)
set(windows_system_libs user32 gdi32 winmm shell32)

# The executable's resources: strings 1 and 2, icon 101, cursor 101, the preset field.
# String 2 is the player's own version text.
file(STRINGS ${CMAKE_SOURCE_DIR}/app/version.h version_line REGEX "#define VEXO_PLAYER_VERSION ")
string(REGEX REPLACE ".*VERSION \"([^\"]*)\".*" "\\1" VEXO_PLAYER_VERSION "${version_line}")
set(VEXO_ICON_FILE ${VEXO_HOST_BUILD}/icon/vexoplay.ico)
set(VEXO_CURSOR_FILE ${VEXO_HOST_BUILD}/icon/blank.cur)
string(REPEAT "~" 512 VEXO_STRING1_FILL)
string(REPEAT "0, " 103 VEXO_PRESET_ZEROS)  # 104 zero words: the 208-byte field
string(APPEND VEXO_PRESET_ZEROS "0")
configure_file(${CMAKE_SOURCE_DIR}/resources/windows/vexoplay.rc.in ${CMAKE_BINARY_DIR}/vexoplay.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/vexoplay.rc PROPERTIES OBJECT_DEPENDS
  "${VEXO_ICON_FILE};${VEXO_CURSOR_FILE};${CMAKE_SOURCE_DIR}/resources/windows/resource_ids.h")
set(windows_resource_files ${CMAKE_BINARY_DIR}/vexoplay.rc ${CMAKE_SOURCE_DIR}/resources/windows/preset_resource.cpp)

# After the programs: the demo video and the closing animation (made by the native build),
# the player as a windowed program, the package.
function(windows_targets)
  set_target_properties(vexoplay PROPERTIES WIN32_EXECUTABLE ON)
  add_library(closing_video STATIC ${VEXO_HOST_BUILD}/closing_video.cpp)
  target_include_directories(closing_video PUBLIC ${CMAKE_SOURCE_DIR})
  configure_file(${VEXO_HOST_BUILD}/demo.vxo ${CMAKE_BINARY_DIR}/demo.vxo COPYONLY)
  include(${CMAKE_SOURCE_DIR}/cmake/windows_package.cmake)
endfunction()
