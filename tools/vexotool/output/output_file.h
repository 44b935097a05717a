#pragma once
// The one way a vexotool command writes an output. The command writes a temporary file
// (beside a regular output, or spooled when the output is stdout or a FIFO); committing
// renames it into place or copies it out, and any failure or SIGINT, SIGTERM or SIGHUP
// removes it, so an input or an old output is never lost.
#include <string>
#include <vector>

struct OutputFile {
  std::string name;        // as given: for messages
  std::string target;      // the file named, links resolved; empty for stdout
  std::string writePath;   // the temporary file the command writes
  bool copyOut = false;    // the output is stdout or a FIFO: copied there on commit
  bool temporary = false;  // writePath exists and is ours
};

// Where "-" may name stdout: for outputs that can stream.
enum class OutputStdout { kRefused, kAllowed };

// Checks the output against the inputs (the same file under any name is refused), and
// that it is a file or a name not yet taken (a FIFO, or stdout where allowed, is written
// as it is; a folder, device or socket is refused), then creates the temporary file.
// `mode`: permissions for a new file (-1: as the user's umask allows). False with
// "NAME: reason".
bool BeginOutputFile(const std::string& name, const std::vector<std::string>& inputs, OutputStdout dash,
                     OutputFile* out, std::string* error, int mode = -1);
// Puts the written file in place of the output; false with "NAME: reason" and the
// temporary file removed.
bool CommitOutputFile(OutputFile* out, std::string* error);
// Removes the temporary file; the output is left as it was.
void AbandonOutputFile(OutputFile* out);

// "what (reason)" with the system's reason for errno (EIO when it has none).
std::string WithReason(const std::string& what);
