// The web application layer the module's web module runs on: the request
// and response of one call, the pool of web modules (created on demand, kept
// and reused, at most MaxConnections busy at once), the pages the layer
// answers itself, and the dispatch of a control block to a pooled module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ExtensionControlBlock.h"

// One request as the web module sees it. The body is whole before the module
// is asked: the server's own bytes when it handed all of them over, else
// what it read ahead and the rest through the control block's read callback,
// kept by the request.
class TWebRequest {
 public:
  std::string Method;
  std::string ScriptName;
  std::string PathInfo;
  std::string Query;
  std::string ContentType;
  std::string ContentEncoding;  // as the header came; "" when absent
  std::string Host;
  std::uint64_t ContentLength = 0;
  // The body's bytes, not decoded; valid while the request and the server's
  // call last.
  std::string_view Content;
  // A body read through the callback; Content shows it.
  std::unique_ptr<const std::string> HeldContent;
};

class TWebResponse {
 public:
  int StatusCode = 200;
  std::string ReasonString;
  std::string ContentType;
  std::string Content;
};

// The body could not be read whole (the client went away mid-body).
class EBodyReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The body of the request in the control block: the server's bytes as they
// are when it handed over all TotalBytes; else the bytes read ahead and the
// rest through ReadClient, kept in held. Throws EBodyReadError when the
// callback fails or stops early.
std::string_view ReadWholeBody(TavaExtensionControlBlock& ecb, std::unique_ptr<const std::string>& held);

// The request fields of the control block, body included (ReadWholeBody).
TWebRequest RequestFromControlBlock(TavaExtensionControlBlock& ecb);

// Hands the response to the server through the control block's callbacks.
// False when a callback refused it.
bool WriteResponse(TavaExtensionControlBlock& ecb, const TWebResponse& response);

// Text made safe for HTML: & < > " and ' as entities.
std::string HtmlEscape(std::string_view text);

// The platform's pages.
// HTTP 500 for an exception that escaped the handlers.
void SetInternalErrorPage(TWebResponse& response, std::string_view message);
// HTTP 500 when every web module is busy.
void SetTooManyConnectionsPage(TWebResponse& response);

inline constexpr std::string_view TooManyConnectionsText =
    "Maximum number of concurrent connections exceeded.  Please try again later";

// The pool of web modules of one loaded module. A request takes an idle
// module or, when there is none and fewer than MaxConnections are busy, has
// a new one made; the making runs outside the pool's lock. More requests
// than that are refused.
template <class TModule>
class TWebModulePool {
 public:
  static constexpr int MaxConnections = 32;

  using TFactory = std::function<std::unique_ptr<TModule>()>;
  explicit TWebModulePool(TFactory factory) : factory_(std::move(factory)) {}

  // A module lent to one request; back in the pool when it goes.
  class TLease {
   public:
    TLease(TWebModulePool* pool, std::unique_ptr<TModule> module) : pool_(pool), module_(std::move(module)) {}
    TLease(TLease&& other) noexcept = default;
    TLease& operator=(TLease&&) = delete;
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    ~TLease() {
      if (pool_ != nullptr) pool_->Release(std::move(module_));
    }
    TModule& operator*() const { return *module_; }
    TModule* operator->() const { return module_.get(); }

   private:
    TWebModulePool* pool_;
    std::unique_ptr<TModule> module_;
  };

  // A module for one request; null when MaxConnections are busy. A module
  // whose making throws is not counted and the exception passes on.
  std::unique_ptr<TLease> Acquire() {
    {
      std::lock_guard lock(lock_);
      if (active_ >= MaxConnections) return nullptr;
      ++active_;
      if (!idle_.empty()) {
        std::unique_ptr<TModule> module = std::move(idle_.back());
        idle_.pop_back();
        return std::make_unique<TLease>(this, std::move(module));
      }
    }
    try {
      return std::make_unique<TLease>(this, factory_());
    } catch (...) {
      std::lock_guard lock(lock_);
      --active_;
      throw;
    }
  }

  int Active() const {
    std::lock_guard lock(lock_);
    return active_;
  }

 private:
  void Release(std::unique_ptr<TModule> module) {
    std::lock_guard lock(lock_);
    --active_;
    if (module) idle_.push_back(std::move(module));
  }

  TFactory factory_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<TModule>> idle_;  // guarded by lock_
  int active_ = 0;                              // guarded by lock_

  friend class TLease;
};
