// A control block as a web server fills it, with the body handed over in
// parts through the read callback, and the response the module gives back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ExtensionControlBlock.h"

extern "C" uint32_t HttpExtensionProc(TavaExtensionControlBlock* ecb);

struct FakeRequest {
  std::string Method = "GET";
  std::string PathInfo;
  std::string ContentType;
  std::string Body;
  std::string Host = "localhost:8080";
  std::size_t ReadAhead = 48 * 1024;  // body bytes handed over in the block
  std::size_t Part = 1000;            // the most the read callback gives at once
  bool ClientGone = false;            // the read callback fails after the read-ahead
  std::size_t Announced = 0;          // a TotalBytes above the body's size, when not 0
};

struct FakeResponse {
  uint32_t Result = 0;
  int Status = 0;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  int Reads = 0;  // calls of the read callback

  std::string ContentType() const {
    for (const auto& [name, value] : Headers) {
      if (name == "Content-Type") return value;
    }
    return {};
  }
};

class FakeConnection {
 public:
  explicit FakeConnection(FakeRequest request) : request_(std::move(request)) {}

  FakeResponse Call() {
    TavaExtensionControlBlock ecb{};
    ecb.cbSize = sizeof ecb;
    ecb.ConnID = this;
    ecb.Method = request_.Method.c_str();
    ecb.ScriptName = "/Lm_RoreZUR_VSK";
    ecb.PathInfo = request_.PathInfo.c_str();
    ecb.QueryString = "";
    ecb.ContentType = request_.ContentType.c_str();
    ecb.Host = request_.Host.c_str();
    ecb.TotalBytes = std::max(request_.Announced, request_.Body.size());
    sent_ = std::min(request_.ReadAhead, request_.Body.size());
    ecb.AvailableBytes = sent_;
    ecb.AvailableData = request_.Body.data();
    ecb.ReadClient = &FakeConnection::ReadClient;
    ecb.SetStatus = &FakeConnection::SetStatus;
    ecb.AddHeader = &FakeConnection::AddHeader;
    ecb.WriteClient = &FakeConnection::WriteClient;
    response_.Result = HttpExtensionProc(&ecb);
    return response_;
  }

 private:
  static FakeConnection& Self(void* conn) { return *static_cast<FakeConnection*>(conn); }
  static int ReadClient(void* conn, char* buffer, uint64_t* size) {
    FakeConnection& self = Self(conn);
    ++self.response_.Reads;
    if (self.request_.ClientGone) return 0;
    const std::size_t n = std::min<std::size_t>({*size, self.request_.Part, self.request_.Body.size() - self.sent_});
    std::copy_n(self.request_.Body.data() + self.sent_, n, buffer);
    self.sent_ += n;
    *size = n;
    return 1;  // no bytes: the end of the body
  }
  static int SetStatus(void* conn, int status, const char*) {
    Self(conn).response_.Status = status;
    return 1;
  }
  static int AddHeader(void* conn, const char* name, const char* value) {
    Self(conn).response_.Headers.emplace_back(name, value);
    return 1;
  }
  static int WriteClient(void* conn, const char* data, uint64_t size) {
    Self(conn).response_.Body.append(data, size);
    return 1;
  }

  FakeRequest request_;
  FakeResponse response_;
  std::size_t sent_ = 0;
};

inline FakeRequest Request(std::string method, std::string path, std::string body = {}, std::string contentType = {}) {
  FakeRequest request;
  request.Method = std::move(method);
  request.PathInfo = std::move(path);
  request.Body = std::move(body);
  request.ContentType = std::move(contentType);
  return request;
}

inline FakeResponse Call(FakeRequest request) { return FakeConnection(std::move(request)).Call(); }
