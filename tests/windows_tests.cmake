# The tests of the Windows build: the library and tool tests that need nothing of the
# layer, cross-built with googletest from Debian's source (/usr/src/googletest) and run
# through CMAKE_CROSSCOMPILING_EMULATOR (wine), one ctest entry per program.
set(VEXO_GTEST_SOURCE /usr/src/googletest CACHE PATH "googletest's source tree")
set(INSTALL_GTEST OFF)
add_subdirectory(${VEXO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# windows_test(NAME FILES... LIBS... [SKIP test patterns]): test_NAME from tests/NAME/FILE.
function(windows_test name)
  cmake_parse_arguments(ARG "" "" "FILES;LIBS;SKIP" ${ARGN})
  list(TRANSFORM ARG_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${name}/)
  add_executable(test_${name} ${ARG_FILES})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE VEXO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${name}/data"
    VEXO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(filter)
  if(ARG_SKIP)
    list(JOIN ARG_SKIP ":" skip)
    set(filter --gtest_filter=-${skip})
  endif()
  add_test(NAME windows_${name} COMMAND test_${name} ${filter})
  set_tests_properties(windows_${name} PROPERTIES LABELS windows)
endfunction()

windows_test(platform FILES aligned_alloc_test.cpp cpu_features_test.cpp planned_block_test.cpp timer_test.cpp
  file_system_test.cpp LIBS platform)
windows_test(decode FILES bit_reader_test.cpp blocks_test.cpp dpcm_reference_test.cpp dpcm_test.cpp palette_test.cpp
  transform_decoder_test.cpp transform_layout_test.cpp trees_test.cpp LIBS vexolib)
windows_test(vexo FILES blocks_playback_test.cpp header_test.cpp open_test.cpp read_test.cpp rects_test.cpp
  sound_feed_test.cpp step_test.cpp LIBS vexolib
  # Windows does not truncate a file that the reader holds open; the reason in brackets
  # after "cannot open the file" is the layer's errno, which the real CreateFileA leaves.
  SKIP Read.AShortReadStopsDecoding Open.NullSourceAndNullRecord)
windows_test(tools FILES encode_palette_test.cpp encode_token_classes_test.cpp encode_trees_test.cpp
  natural_order_test.cpp encode_codings_test.cpp sound_input_test.cpp encode_rgb_test.cpp encode_sound_test.cpp
  encode_video_test.cpp frames_test.cpp player_blocks_test.cpp
  # FLAC and Ogg Vorbis need libsndfile's external codecs, which the Windows build leaves out.
  SKIP LoadSound.EveryInputFormatKeepsItsLoudness
  LIBS vexotool_lib)
