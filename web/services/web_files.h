#pragma once
// The web build's files: named byte buffers handed over by the page, read through the
// file services (CreateFileA, ReadFile, SetFilePointer, GetFileSize, CloseHandle).
#include <cstdint>
#include <string>

// Takes over data (from malloc, size bytes) as the file called name, replacing a file of that name.
void AddWebFile(const std::string& name, uint8_t* data, uint32_t size);
// Forgets the file; handles still open on it keep its bytes until they are closed.
void RemoveWebFile(const std::string& name);
