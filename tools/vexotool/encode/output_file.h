#pragma once
// The file an encode writes. A regular file (or a name not yet taken) is written as a
// temporary file beside it and renamed over it only when the encode succeeds; a device or
// pipe is written in place. Nothing is removed that the encode did not create.
#include <string>

struct OutputFile {
  std::string target;      // the file named, links resolved
  std::string writePath;   // where the encoder writes
  bool temporary = false;  // writePath is ours, to be renamed or removed
};

// Checks that the output can be written and, for a regular file, creates the temporary
// file; false with a reason.
bool BeginOutputFile(const std::string& path, OutputFile* out, std::string* error);
// Puts the written file in place of the target.
bool CommitOutputFile(OutputFile* out, std::string* error);
// Removes the temporary file, if any; the target is left as it was.
void AbandonOutputFile(OutputFile* out);
