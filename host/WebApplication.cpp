/*
 * Translates between the server's control block and the module's own request and response. On the
 * way in, the texts are copied, with null read as empty, and the body is either viewed in place or
 * gathered through ReadClient. On the way out, the status, the content type and the body go
 * through the callbacks in that order. The page functions fill a response that WriteResponse can
 * then send.
 */
#include "WebApplication.h"

#include <algorithm>
#include <cstddef>

// The view points either into the server's read-ahead bytes or into held, so it is valid only as
// long as its source. held is filled only when the body had to be gathered.
std::string_view ReadWholeBody(TavaExtensionControlBlock& ecb, std::unique_ptr<const std::string>& held) {
  if (ecb.TotalBytes == 0) return {};
  const std::uint64_t ahead = std::min(ecb.AvailableBytes, ecb.TotalBytes);
  if (ahead > 0 && ecb.AvailableData == nullptr) throw EBodyReadError("read-ahead bytes missing");
  if (ahead == ecb.TotalBytes) return {ecb.AvailableData, static_cast<std::size_t>(ahead)};
  auto body = std::make_unique<std::string>();
  // Room for what is announced, up to a sane size; more grows as it comes.
  body->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(ecb.TotalBytes, 64u << 20)));
  // A null AvailableData gets here only with ahead at 0, so nothing is read from the empty
  // literal.
  body->append(ecb.AvailableData == nullptr ? "" : ecb.AvailableData, static_cast<std::size_t>(ahead));
  while (body->size() < ecb.TotalBytes) {
    if (ecb.ReadClient == nullptr) throw EBodyReadError("no read callback for the rest of the body");
    // Read straight into the body's own room.
    const std::size_t at = body->size();
    // With 100000 bytes announced and 30000 read ahead, the rounds ask for 65536 and then 4464.
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(65536, ecb.TotalBytes - at));
    body->resize(at + room);
    std::uint64_t size = room;
    // No bytes while some are still due counts as a broken request, although the callback itself
    // calls that a success at the end of the body.
    if (ecb.ReadClient(ecb.ConnID, body->data() + at, &size) == 0 || size == 0) {
      throw EBodyReadError("the client stopped sending after " + std::to_string(at) + " of " +
                           std::to_string(ecb.TotalBytes) + " bytes");
    }
    // Cuts off the room the callback left unused. The minimum keeps a reported size above the room
    // from lengthening the body.
    body->resize(at + static_cast<std::size_t>(std::min<std::uint64_t>(size, room)));
  }
  // The string stays where it is when the pointer moves, so the view also survives a move of the
  // request.
  held = std::move(body);
  return *held;
}

TWebRequest RequestFromControlBlock(TavaExtensionControlBlock& ecb) {
  auto text = [](const char* s) { return s == nullptr ? std::string() : std::string(s); };
  TWebRequest request;
  request.Method = text(ecb.Method);
  request.ScriptName = text(ecb.ScriptName);
  request.PathInfo = text(ecb.PathInfo);
  request.Query = text(ecb.QueryString);
  request.ContentType = text(ecb.ContentType);
  // A server of interface version 2.0 hands over a shorter block.
  if (ecb.cbSize >= offsetof(TavaExtensionControlBlock, ContentEncoding) + sizeof ecb.ContentEncoding) {
    request.ContentEncoding = text(ecb.ContentEncoding);
  }
  request.Host = text(ecb.Host);
  request.ContentLength = ecb.TotalBytes;
  request.Content = ReadWholeBody(ecb, request.HeldContent);
  return request;
}

// The first callback that gives 0 ends the sending, so the server may already have the status
// without the rest. An empty body makes no WriteClient call.
bool WriteResponse(TavaExtensionControlBlock& ecb, const TWebResponse& response) {
  if (ecb.SetStatus == nullptr || ecb.AddHeader == nullptr || ecb.WriteClient == nullptr) return false;
  const char* reason = response.ReasonString.empty() ? nullptr : response.ReasonString.c_str();
  if (ecb.SetStatus(ecb.ConnID, response.StatusCode, reason) == 0) return false;
  if (!response.ContentType.empty() &&
      ecb.AddHeader(ecb.ConnID, "Content-Type", response.ContentType.c_str()) == 0) {
    return false;
  }
  return response.Content.empty() ||
         ecb.WriteClient(ecb.ConnID, response.Content.data(), response.Content.size()) != 0;
}

// Works character by character, so the "&" of an entity it has just written is not escaped again:
// "a<b" becomes "a&lt;b".
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}


void SetInternalErrorPage(TWebResponse& response, std::string_view message) {
  response.StatusCode = 500;
  response.ReasonString = "Internal Server Error";
  response.ContentType = "text/html";
  response.Content =
      "<html><head><title>Internal Server Error 500</title></head><body>"
      "<h1>Internal Server Error 500</h1><p>Exception: " +
      HtmlEscape(message) + "</p></body></html>";
}

void SetTooManyConnectionsPage(TWebResponse& response) {
  response.StatusCode = 500;
  response.ReasonString = "Internal Server Error";
  response.ContentType = "text/plain";
  response.Content = std::string(TooManyConnectionsText);
}
