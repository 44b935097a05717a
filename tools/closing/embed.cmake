# Turns the closing video into a C++ array: cmake -DINPUT=closing.vxo -DOUTPUT=closing_video.cpp -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time.\n"
  "#include \"resources/closing_video.h\"\n\n"
  "const unsigned char closingVideo[] = {\n${bytes}\n};\n"
  "const uint32_t closingVideoSize = sizeof closingVideo;\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
