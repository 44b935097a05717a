# windows_package: vexoplay-VERSION-windows-BITS.zip in the folder above the build folder,
# with the two programs, the demo video and README.txt.
math(EXPR windows_bits "${CMAKE_SIZEOF_VOID_P} * 8")
set(windows_zip_name vexoplay-${PROJECT_VERSION}-windows-${windows_bits})
set(windows_stage ${CMAKE_BINARY_DIR}/package/${windows_zip_name})
set(windows_zip ${CMAKE_BINARY_DIR}/../${windows_zip_name}.zip)
add_custom_target(windows_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vexoplay> $<TARGET_FILE:vexotool> ${CMAKE_BINARY_DIR}/demo.vxo
          ${windows_stage}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/platform/windows/README.txt -DOUT=${windows_stage}/README.txt
          -DVERSION=${PROJECT_VERSION} -DBITS=${windows_bits} -P ${CMAKE_SOURCE_DIR}/cmake/windows_readme.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip
          ${windows_zip_name}
  DEPENDS vexoplay vexotool
  COMMENT "Packing ${windows_zip_name}.zip"
  VERBATIM)
