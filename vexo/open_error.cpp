// Setting, clearing and reading the reason of the last failed open.
#include "vexo/open_error.h"

#include <cstdarg>
#include <cstdio>

#include "vexo/vexo.h"

namespace {
char lastOpenError[256];
}

void SetOpenError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(lastOpenError, sizeof lastOpenError, format, args);
  va_end(args);
}

void ClearOpenError() { lastOpenError[0] = 0; }

const char* VexoLastOpenError() { return lastOpenError; }
