#pragma once
// The reason why the last VexoOpen answered null.

// printf-style one-line reason.
void SetOpenError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ClearOpenError();
