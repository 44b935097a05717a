#pragma once
// The vexotool commands, each run with its own command line.

// Each vexotool command takes the arguments after its name and returns the exit status.
int RunInfoCommand(int argc, char** argv);
int RunFramesCommand(int argc, char** argv);
int RunAudioCommand(int argc, char** argv);
int RunBenchCommand(int argc, char** argv);
int RunEncodeCommand(int argc, char** argv);
int RunSelfplayCommand(int argc, char** argv);
int RunThumbnailCommand(int argc, char** argv);
// Built when the WebM libraries are found (VEXO_EXPORT).
int RunExportCommand(int argc, char** argv);
