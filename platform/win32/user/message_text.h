#pragma once
// A message box's text as a box lays it out: tabs advance to the next stop of
// kMessageTabStop characters, and "\r\n" line ends are plain line ends.
#include <string>

constexpr size_t kMessageTabStop = 8;

std::string LayOutMessageText(const char* text);
