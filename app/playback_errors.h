#pragma once
// What the driver tells the user when a source, the window or a frame fails.
#include <string>

#include "vexo/vexo.h"

// A name as the user typed it, with "/" between folders.
std::string ShownName(const std::string& name);
// The " Error opening file: " box (for an offset source, the part before "|").
void ReportOpenError(const std::string& name);
// The " Error opening graphics buffer." box.
void ReportGraphicsError();
// One stderr line naming the file, the frame and why decoding stopped.
void ReportDecodeStop(const std::string& name, const Vexo* vexo);
