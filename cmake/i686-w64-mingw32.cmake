# Cross-compiling for 32-bit Windows. Floating point in SSE2 registers as on 64-bit: the x87
# unit keeps wider intermediates, so single-precision sums (the sound transform) would round
# differently from the other builds.
set(VEXO_MINGW_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
