// LoadStringA over the module's generated string table, with the Windows
// rules for the buffer: at most bufferMax - 1 characters and a NUL, the
// count copied as the answer, and for bufferMax 0 a read-only pointer to the
// string itself stored in the buffer.
#include <cstring>

#include "module_resources.h"

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) return 0;
  const char* text = nullptr;
  if (const ModuleResourceTable* table = FindModuleResources(instance)) {
    for (int i = 0; i < table->stringCount; ++i) {
      if (table->strings[i].id == id) {
        text = table->strings[i].text;
        break;
      }
    }
  }
  size_t length = text ? std::strlen(text) : 0;
  if (bufferMax == 0) {
    if (!text) return 0;
    std::memcpy(buffer, &text, sizeof text);
    return static_cast<int>(length);
  }
  size_t copied = length < static_cast<size_t>(bufferMax - 1) ? length : static_cast<size_t>(bufferMax - 1);
  if (copied) std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}
