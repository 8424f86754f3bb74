// The interface between the web server and a web-service module: the three
// entry points every module exports and the control block through which the
// server hands a module one request and takes back its response.
//
// The server fills the request fields and the callbacks, calls
// HttpExtensionProc on one of its request threads and, after it returns,
// sends what the module gave through SetStatus, AddHeader and WriteClient.
// Texts are NUL-terminated and stay valid for the whole call. The block is
// plain C so that modules and servers built apart from each other agree on it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Version of this interface, as major << 16 | minor.
#define TAVA_EXTENSION_VERSION_MAJOR 2
#define TAVA_EXTENSION_VERSION_MINOR 1
#define TAVA_EXTENSION_DESC_LEN 256

// Results of HttpExtensionProc.
#define HSE_STATUS_SUCCESS 1
#define HSE_STATUS_ERROR 4

typedef struct TavaExtensionVersion {
  uint32_t dwExtensionVersion;                    // major << 16 | minor
  char lpszExtensionDesc[TAVA_EXTENSION_DESC_LEN];  // the module's title, NUL-terminated
} TavaExtensionVersion;

typedef struct TavaExtensionControlBlock {
  uint32_t cbSize;      // sizeof(TavaExtensionControlBlock)
  void* ConnID;         // the server's handle of the request, passed back to every callback

  const char* Method;       // "GET", "POST", ...
  const char* ScriptName;   // the module's own part of the URL, "/NAME"
  const char* PathInfo;     // the rest of the path after ScriptName, decoded ("/soap/...")
  const char* QueryString;  // the text after "?", without it
  const char* ContentType;  // the Content-Type header, "" when absent
  const char* Host;         // the Host header, "" when absent

  uint64_t TotalBytes;      // the body's length
  uint64_t AvailableBytes;  // how many of them the server has read ahead
  const char* AvailableData;  // those bytes, valid for the whole call

  // Reads the next part of the body that was not read ahead. On entry *size
  // is the room in buffer; on return it is the number of bytes placed there.
  // Returns 1 when the read succeeded, with *size 0 at the end of the body;
  // 0 when the client is gone or the body cannot be read (the request must
  // then be abandoned). tavaserver reads every body whole before the call,
  // so AvailableBytes is TotalBytes and a read gives the end of the body.
  int (*ReadClient)(void* ConnID, char* buffer, uint64_t* size);
  // Sets the response's status code and reason phrase (may be null).
  int (*SetStatus)(void* ConnID, int status, const char* reason);
  // Adds a response header. Returns 0 for a name or value the server refuses.
  int (*AddHeader)(void* ConnID, const char* name, const char* value);
  // Appends bytes to the response body.
  int (*WriteClient)(void* ConnID, const char* data, uint64_t size);

  // From version 2.1, where cbSize covers it: the Content-Encoding header,
  // "" when absent. The body is handed over as it came, not decoded.
  const char* ContentEncoding;
} TavaExtensionControlBlock;

// Fills in the interface version and the module's title; returns 1.
typedef int (*TGetExtensionVersion)(TavaExtensionVersion* version);
// Handles one request; returns HSE_STATUS_SUCCESS or HSE_STATUS_ERROR.
typedef uint32_t (*THttpExtensionProc)(TavaExtensionControlBlock* ecb);
// Called before the module is unloaded; returns 1.
typedef int (*TTerminateExtension)(uint32_t flags);

#ifdef __cplusplus
}
#endif
