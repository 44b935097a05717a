# README.txt of the Windows package: the version and width filled in, Windows line ends.
# cmake -DIN=README.txt -DOUT=... -DVERSION=4.1.5 -DBITS=64 -P windows_readme.cmake
file(READ "${IN}" text)
string(REPLACE "{VERSION}" "${VERSION}" text "${text}")
string(REPLACE "{BITS}" "${BITS}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
