#pragma once
// Names ordered as people number their files: runs of digits compare by value
// ("frame2" before "frame10"), everything else byte by byte.
#include <string>

bool NaturalLess(const std::string& a, const std::string& b);
