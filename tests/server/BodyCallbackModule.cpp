// A bare web-service module for the web server's tests: it answers with what
// the control block says of the body and what the read callback gives when
// asked for more after it, as "total=T available=A read=R size=S".
#include <cstdio>
#include <cstring>

#include "ExtensionControlBlock.h"

extern "C" {

__attribute__((visibility("default"))) int GetExtensionVersion(TavaExtensionVersion* version) {
  version->dwExtensionVersion = (TAVA_EXTENSION_VERSION_MAJOR << 16) | TAVA_EXTENSION_VERSION_MINOR;
  std::strcpy(version->lpszExtensionDesc, "body callback");
  return 1;
}

__attribute__((visibility("default"))) uint32_t HttpExtensionProc(TavaExtensionControlBlock* ecb) {
  char buffer[4096];
  uint64_t size = sizeof buffer;
  const int read = ecb->ReadClient(ecb->ConnID, buffer, &size);
  char answer[160];
  const int length = std::snprintf(answer, sizeof answer, "total=%llu available=%llu read=%d size=%llu",
                                   static_cast<unsigned long long>(ecb->TotalBytes),
                                   static_cast<unsigned long long>(ecb->AvailableBytes), read,
                                   static_cast<unsigned long long>(size));
  ecb->SetStatus(ecb->ConnID, 200, nullptr);
  ecb->WriteClient(ecb->ConnID, answer, static_cast<uint64_t>(length));
  return HSE_STATUS_SUCCESS;
}

__attribute__((visibility("default"))) int TerminateExtension(uint32_t) { return 1; }
}
