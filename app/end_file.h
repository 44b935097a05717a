#pragma once
// Ending a file: its statistics kept for the summary, the video and its source closed.
void EndFile();
