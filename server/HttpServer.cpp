#include "HttpServer.h"

#include "BodyBuffer.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A path with its %XX escapes decoded; nothing when an escape is broken or
// decodes to a NUL byte.
std::optional<std::string> PercentDecode(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    if (i + 2 >= path.size()) return std::nullopt;
    const int high = hex(path[i + 1]);
    const int low = hex(path[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool ValidHeader(std::string_view name, std::string_view value) {
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) return false;
  return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// A body above this size leaves enough free memory behind to give back.
constexpr std::size_t LargeBody = 1u << 20;

// The first room of a body of unknown length.
constexpr std::uint64_t FirstChunkedRoom = 64 * 1024;

// The answers to a body that the memory of bodies cannot hold: not now (it
// waited the body's time in vain) and never (it is larger than all of it).
constexpr std::string_view BodyMemoryBusyText = "Server busy with other request bodies; try again later\n";
constexpr std::string_view BodyOverMemoryText = "Request body larger than the server holds at once\n";
// When a refused body may come again, in seconds.
constexpr const char* RetryAfterSeconds = "5";

// Gives the free memory of the heap back to the system: the parse of a large
// body leaves megabytes free in the arena of its request thread, which the
// allocator would otherwise keep for that thread.
void ReleaseFreeMemory() { malloc_trim(0); }

std::vector<std::unique_ptr<asio::io_context>> IoContexts(const TServerSettings& settings) {
  const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
  const std::size_t count = settings.IoThreads > 0 ? static_cast<std::size_t>(settings.IoThreads) : processors;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  // Each context is run by one thread.
  for (std::size_t i = 0; i < count; ++i) contexts.push_back(std::make_unique<asio::io_context>(1));
  return contexts;
}

}  // namespace

// One connection: its requests one after the other. A request's body is read
// whole (up to the cap, within the body time) on the connection's I/O thread
// before its module is called, so a slow client holds no request thread and
// no module place, and the module gets the body in one piece. Its room is
// taken from the memory of bodies before its bytes are read and given back
// when the module has answered and the body is freed; while the memory is
// full the body waits, within its time.
class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(tcp::socket socket, THttpServer& server)
      : stream_(std::move(socket)), server_(server), settings_(server.Settings()), bodyTimer_(stream_.get_executor()) {}
  ~TSession() {
    ReleaseBody();
    server_.Unregister(this);
  }

  void Start() {
    server_.Register(this, shared_from_this());
    asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&TSession::ReadHeader, shared_from_this()));
  }

  // From any thread: ends the connection.
  void Close() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Shutdown(); });
  }
  // From any thread: ends the connection unless a module is handling its
  // request; that one ends after its response.
  void CloseIfIdle() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->inModule_) self->Shutdown();
    });
  }

 private:
  // What one module call needs: the control block, the texts it points to and
  // the response the module builds through the callbacks.
  struct TCall {
    TSession* session = nullptr;
    TWebServiceModule* module = nullptr;
    std::string method, scriptName, pathInfo, query, contentType, contentEncoding, host;
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    TavaExtensionControlBlock ecb{};
  };

  void ReadHeader() {
    if (server_.Stopping()) return Shutdown();
    parser_.emplace();
    parser_->header_limit(64 * 1024);
    parser_->body_limit(settings_.MaxBodySize);
    stream_.expires_after(std::chrono::seconds(settings_.TimeoutSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&TSession::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code ec, std::size_t) {
    if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large, "Request body too large\n");
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == beast::error::timeout ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted) {
      return Shutdown();
    }
    if (ec) return Refuse(http::status::bad_request, "Bad Request\n");

    const auto& request = parser_->get();
    // HTTP/1.1 requires exactly one Host header.
    if (request.version() >= 11 && request.count(http::field::host) != 1) {
      return Refuse(http::status::bad_request, "Bad Request\n");
    }
    // Of the transfer codings only chunked is understood; a body in any other
    // coding cannot be delimited or read.
    if (request.find(http::field::transfer_encoding) != request.end() && !OnlyChunked(request)) {
      return Refuse(http::status::not_implemented, "Transfer coding not implemented\n");
    }
    call_ = std::make_unique<TCall>();
    call_->session = this;
    const std::string_view target(request.target().data(), request.target().size());
    if (target.empty() || target.front() != '/') return Refuse(http::status::bad_request, "Bad Request\n");
    const std::size_t question = target.find('?');
    const std::optional<std::string> path = PercentDecode(target.substr(0, question));
    if (!path) return Refuse(http::status::bad_request, "Bad Request\n");
    const std::size_t slash = path->find('/', 1);
    const std::string name = path->substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    call_->module = server_.Modules().Find(name);
    if (call_->module == nullptr) return Refuse(http::status::not_found, "Not Found\n");

    call_->method = std::string(request.method_string());
    call_->scriptName = "/" + call_->module->Name();
    call_->pathInfo = slash == std::string::npos ? std::string() : path->substr(slash);
    call_->query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));
    call_->contentType = std::string(request[http::field::content_type]);
    call_->contentEncoding = std::string(request[http::field::content_encoding]);
    call_->host = std::string(request[http::field::host]);

    body_.Reset();
    bodyGot_ = 0;
    if (parser_->is_done()) return Dispatch();

    // Room for a body of known length is taken at once: it is filled as the
    // bytes come, and the pages of a large one are only touched then. A body
    // of unknown length grows as it comes, up to one byte over the cap, which
    // the parser refuses first.
    chunked_ = !parser_->content_length();
    const std::uint64_t room =
        chunked_ ? std::min({FirstChunkedRoom, settings_.MaxBodySize + 1, server_.BodyMemory().Limit()})
                 : *parser_->content_length();
    bodyLate_ = false;
    bodyDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(settings_.BodyTimeoutSeconds);
    ArmBodyTimer(bodyDeadline_);
    TakeBodyMemory(room, &TSession::StartBody);
  }

  // The body's time: its bytes must have come by bodyDeadline_, and a wait
  // for room ends after BodyTimeout. The time a body waits for room does not
  // count towards its bytes: the server keeps them waiting, not the client.
  void ArmBodyTimer(std::chrono::steady_clock::time_point at) {
    bodyTimer_.expires_at(at);
    bodyTimer_.async_wait([self = shared_from_this(), generation = ++bodyGeneration_](beast::error_code error) {
      // A wait that ended before it was cancelled may belong to an earlier arming.
      if (error || generation != self->bodyGeneration_ || self->inModule_) return;
      // No room came in time: the request is refused, to be sent again later.
      if (self->bodyWait_ != 0) {
        return self->Refuse(http::status::service_unavailable, BodyMemoryBusyText, true);
      }
      if (!self->body_) return;
      // The body did not come in time: the read ends (a read that has just
      // ended goes no further) and the request is refused.
      self->bodyLate_ = true;
      self->stream_.cancel();
    });
  }

  // Takes bytes more of the memory of bodies for this body, then goes on
  // with next. When they do not fit now, the body waits in line for them (the
  // body's time ends the wait); a body that could never fit is refused at
  // once.
  void TakeBodyMemory(std::uint64_t bytes, void (TSession::*next)()) {
    TBodyMemory& memory = server_.BodyMemory();
    if (bytes > memory.Limit() - bodyHeld_) {
      return Refuse(http::status::service_unavailable, BodyOverMemoryText, true);
    }
    const TBodyMemory::TTicket ticket =
        memory.Take(bytes, static_cast<bool>(body_), [self = shared_from_this()](TBodyMemory::TTicket granted) {
          asio::post(self->stream_.get_executor(), [self, granted] { self->OnBodyMemory(granted); });
        });
    if (ticket == 0) {
      bodyHeld_ += bytes;
      return (this->*next)();
    }
    bodyWait_ = ticket;
    bodyWaitBytes_ = bytes;
    bodyWaitNext_ = next;
    bodyWaitStart_ = std::chrono::steady_clock::now();
    ArmBodyTimer(bodyWaitStart_ + std::chrono::seconds(settings_.BodyTimeoutSeconds));
  }

  // The room of the wait with this ticket is had.
  void OnBodyMemory(TBodyMemory::TTicket ticket) {
    // That wait ended before (refused, closed; a later one may have begun).
    if (ticket != bodyWait_) return;
    bodyWait_ = 0;
    bodyHeld_ += bodyWaitBytes_;
    bodyDeadline_ += std::chrono::steady_clock::now() - bodyWaitStart_;
    ArmBodyTimer(bodyDeadline_);
    (this->*bodyWaitNext_)();
  }

  // Ends a wait for room, frees the body and gives its room back.
  void ReleaseBody() {
    TBodyMemory& memory = server_.BodyMemory();
    if (bodyWait_ != 0) {
      // Granted already: the room is this body's to give back.
      if (!memory.Withdraw(bodyWait_)) bodyHeld_ += bodyWaitBytes_;
      bodyWait_ = 0;
    }
    body_.Reset();
    memory.Give(std::exchange(bodyHeld_, 0));
  }

  // The body's first room is had: the body is read into it.
  void StartBody() {
    if (!body_.Allocate(static_cast<std::size_t>(bodyHeld_))) {
      return Refuse(http::status::service_unavailable, BodyMemoryBusyText, true);
    }
    if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
      // The client waits for this before it sends the body.
      static const std::string Continue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(std::chrono::seconds(settings_.TimeoutSeconds));
      return asio::async_write(stream_, asio::buffer(Continue),
                               [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 if (error) return self->EndBody(error);
                                 self->ReadBody();
                               });
    }
    ReadBody();
  }

  // Whether the request's Transfer-Encoding is "chunked" alone.
  static bool OnlyChunked(const http::request<http::buffer_body>& request) {
    int codings = 0;
    bool chunked = false;
    for (const auto& field : request) {
      if (field.name() != http::field::transfer_encoding) continue;
      for (const auto coding : http::token_list(field.value())) {
        ++codings;
        chunked = beast::iequals(coding, "chunked");
      }
    }
    return codings == 1 && chunked;
  }

  void ReadBody() {
    if (parser_->is_done() || bodyLate_) return EndBody({});
    if (bodyGot_ == body_.Size()) {
      if (!chunked_) return EndBody({});
      // Twice the room, as far as the cap and the memory of bodies allow.
      const std::uint64_t grown =
          std::min({std::uint64_t{body_.Size()} * 2, settings_.MaxBodySize + 1, server_.BodyMemory().Limit()});
      if (grown <= body_.Size()) return Refuse(http::status::service_unavailable, BodyOverMemoryText, true);
      return TakeBodyMemory(grown - body_.Size(), &TSession::GrowBody);
    }
    auto& body = parser_->get().body();
    body.data = body_.Data() + bodyGot_;
    body.size = body_.Size() - bodyGot_;
    stream_.expires_after(std::chrono::seconds(settings_.TimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&TSession::OnBody, shared_from_this()));
  }

  // The room of a body of unknown length has grown: the body's pages move
  // into it, so it holds no more than its room counts.
  void GrowBody() {
    if (!body_.Grow(static_cast<std::size_t>(bodyHeld_))) {
      return Refuse(http::status::service_unavailable, BodyMemoryBusyText, true);
    }
    ReadBody();
  }

  void OnBody(beast::error_code ec, std::size_t) {
    bodyGot_ = body_.Size() - parser_->get().body().size;
    if (ec == http::error::need_buffer) ec = {};
    if (ec) return EndBody(ec);
    ReadBody();
  }

  // The body is read, or its reading failed with ec.
  void EndBody(beast::error_code ec) {
    bodyTimer_.cancel();
    if (bodyLate_) return Refuse(http::status::request_timeout, "Request body not received in time\n");
    if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large, "Request body too large\n");
    if (ec) return Shutdown();  // the client went away or sent garbage mid-body
    Dispatch();
  }

  void Dispatch() {
    if (server_.Stopping()) return Shutdown();
    TavaExtensionControlBlock& ecb = call_->ecb;
    ecb.cbSize = sizeof ecb;
    ecb.ConnID = call_.get();
    ecb.Method = call_->method.c_str();
    ecb.ScriptName = call_->scriptName.c_str();
    ecb.PathInfo = call_->pathInfo.c_str();
    ecb.QueryString = call_->query.c_str();
    ecb.ContentType = call_->contentType.c_str();
    ecb.Host = call_->host.c_str();
    ecb.TotalBytes = bodyGot_;
    ecb.AvailableBytes = bodyGot_;
    ecb.AvailableData = body_.Data();
    ecb.ReadClient = &TSession::ReadClient;
    ecb.SetStatus = &TSession::SetStatus;
    ecb.AddHeader = &TSession::AddHeader;
    ecb.WriteClient = &TSession::WriteClient;
    ecb.ContentEncoding = call_->contentEncoding.c_str();
    inModule_ = true;
    stream_.expires_never();
    if (bodyGot_ == 0) {
      // Without a body a request never reaches a worker: the module answers
      // it from memory, here on the I/O thread, which saves two thread
      // switches on the most frequent requests (welcome text, pages, WSDL).
      return RunModule(false);
    }
    asio::post(server_.RequestPool(), [self = shared_from_this()] { self->RunModule(true); });
  }

  // On a request thread, or on the I/O thread for a request without a body.
  void RunModule(bool onRequestThread) {
    TCall& call = *call_;
    uint32_t result = HSE_STATUS_ERROR;
    try {
      result = call.module->HttpExtensionProc(call.ecb);
    } catch (...) {
      result = HSE_STATUS_ERROR;
    }
    if (result != HSE_STATUS_SUCCESS && call.status == 0) {
      call.status = 500;
      call.reason = "Internal Server Error";
      call.headers.assign(1, {"Content-Type", "text/plain"});
      call.body = "Internal Server Error\n";
    }
    if (call.status == 0) call.status = 200;
    if (!onRequestThread) return Respond();
    // The body's memory goes back before the response is sent; after a large
    // body the heap gives back what the request left free, and only then is
    // its room free for the next body.
    const bool large = bodyGot_ > LargeBody;
    body_.Reset();
    if (large) ReleaseFreeMemory();
    ReleaseBody();
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Respond(); });
  }

  // The whole body is in the control block: a caller that asks for more gets
  // no bytes, which is the end of the body.
  static int ReadClient(void* conn, char* buffer, uint64_t* size) {
    auto* call = static_cast<TCall*>(conn);
    if (call == nullptr || buffer == nullptr || size == nullptr) return 0;
    *size = 0;
    return 1;
  }

  static int SetStatus(void* conn, int status, const char* reason) {
    auto* call = static_cast<TCall*>(conn);
    if (call == nullptr || status < 100 || status > 999) return 0;
    call->status = status;
    call->reason = reason == nullptr ? std::string() : std::string(reason);
    if (!ValidHeader("Reason", call->reason)) call->reason.clear();
    return 1;
  }

  static int AddHeader(void* conn, const char* name, const char* value) {
    auto* call = static_cast<TCall*>(conn);
    if (call == nullptr || name == nullptr || value == nullptr || !ValidHeader(name, value)) return 0;
    call->headers.emplace_back(name, value);
    return 1;
  }

  static int WriteClient(void* conn, const char* data, uint64_t size) {
    auto* call = static_cast<TCall*>(conn);
    if (call == nullptr || (data == nullptr && size > 0)) return 0;
    call->body.append(data, static_cast<std::size_t>(size));
    return 1;
  }

  // On the I/O thread: sends the call's response.
  void Respond() {
    inModule_ = false;
    ReleaseBody();
    const auto& request = parser_->get();
    auto response = std::make_shared<http::response<http::string_body>>();
    response->version(request.version());
    response->result(static_cast<unsigned>(call_->status));
    if (!call_->reason.empty()) response->reason(call_->reason);
    for (const auto& [name, value] : call_->headers) response->insert(name, value);
    response->body() = std::move(call_->body);
    response->keep_alive(request.keep_alive() && !server_.Stopping());
    response->prepare_payload();
    if (request.method() == http::verb::head) {
      // The length of what a GET would give, without the body itself.
      const std::size_t length = response->body().size();
      response->body().clear();
      response->content_length(length);
    }
    call_.reset();
    Send(response);
  }

  // Answers status with text and closes the connection; retryLater adds
  // when the request may come again.
  void Refuse(http::status status, std::string_view text, bool retryLater = false) {
    bodyTimer_.cancel();
    ReleaseBody();
    auto response = std::make_shared<http::response<http::string_body>>(status, 11);
    if (parser_ && parser_->is_header_done()) response->version(parser_->get().version());
    response->set(http::field::content_type, "text/plain");
    if (retryLater) response->set(http::field::retry_after, RetryAfterSeconds);
    response->body() = std::string(text);
    response->keep_alive(false);
    response->prepare_payload();
    call_.reset();
    stream_.expires_after(std::chrono::seconds(settings_.TimeoutSeconds));
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
      if (ec) return self->Shutdown();
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      self->Drain();
    });
  }

  // Reads and drops what the client still sends after a refusal, for a short
  // while, so that closing does not reset the connection before the client
  // has read the answer.
  void Drain() {
    if (drainStarted_ == std::chrono::steady_clock::time_point()) {
      drainStarted_ = std::chrono::steady_clock::now();
      stream_.expires_after(std::chrono::seconds(2));
      drain_.resize(64 * 1024);
    }
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || std::chrono::steady_clock::now() - self->drainStarted_ > std::chrono::seconds(2)) {
        return self->stream_.close();
      }
      self->Drain();
    });
  }

  void Send(const std::shared_ptr<http::response<http::string_body>>& response) {
    stream_.expires_after(std::chrono::seconds(settings_.TimeoutSeconds));
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                        if (ec || !response->keep_alive()) return self->Shutdown();
                        self->ReadHeader();
                      });
  }

  void Shutdown() {
    bodyTimer_.cancel();
    // A module call still has the body; the call gives it back.
    if (!inModule_) ReleaseBody();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  THttpServer& server_;
  const TServerSettings& settings_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::buffer_body>> parser_;
  std::unique_ptr<TCall> call_;
  bool inModule_ = false;  // a module call runs for this connection
  std::chrono::steady_clock::time_point drainStarted_;
  std::string drain_;
  // The body of the current request: bodyGot_ bytes in its room.
  TBodyBuffer body_;
  std::size_t bodyGot_ = 0;
  // The bytes of the memory of bodies this connection holds (its body's
  // room), and its wait in line (its ticket, 0 for none) for bodyWaitBytes_
  // more, after which it goes on with bodyWaitNext_.
  std::uint64_t bodyHeld_ = 0;
  TBodyMemory::TTicket bodyWait_ = 0;
  std::uint64_t bodyWaitBytes_ = 0;
  void (TSession::*bodyWaitNext_)() = nullptr;
  bool chunked_ = false;
  asio::steady_timer bodyTimer_;  // the body's time
  bool bodyLate_ = false;         // that time ran out
  std::uint64_t bodyGeneration_ = 0;
  std::chrono::steady_clock::time_point bodyDeadline_;   // when its bytes must be in
  std::chrono::steady_clock::time_point bodyWaitStart_;  // when its wait for room began
};

THttpServer::THttpServer(const TServerSettings& settings, const TWebServiceModules& modules)
    : settings_(settings),
      modules_(modules),
      bodyMemory_(settings.MaxBodyMemory),
      io_(IoContexts(settings)),
      acceptor_(*io_.front()),
      acceptPause_(*io_.front()),
      requestPool_(static_cast<std::size_t>(std::max(1, settings.RequestThreads))) {
  const tcp::endpoint endpoint(asio::ip::make_address(settings_.ListenAddress),
                               static_cast<unsigned short>(settings_.Port));
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  beast::error_code ec;
  acceptor_.bind(endpoint, ec);
  if (ec == asio::error::address_in_use) {
    throw std::runtime_error("port " + std::to_string(settings_.Port) + " on " + settings_.ListenAddress +
                             " is in use by another program; stop that program, or choose another port with "
                             "[TavaServer] Port in TAVA.INI or --port (the run command: TAVA_PORT)");
  }
  if (ec) {
    throw std::runtime_error("cannot listen on " + settings_.ListenAddress + " port " + std::to_string(settings_.Port) +
                             ": " + ec.message());
  }
  acceptor_.listen(asio::socket_base::max_listen_connections);
}

THttpServer::~THttpServer() { Stop(); }

unsigned short THttpServer::Port() const { return acceptor_.local_endpoint().port(); }

void THttpServer::Start() {
  for (auto& io : io_) work_.emplace_back(io->get_executor());
  Accept();
  for (auto& io : io_) ioThreads_.emplace_back([context = io.get()] { context->run(); });
}

void THttpServer::Accept() {
  asio::io_context& io = *io_[nextIo_];
  nextIo_ = (nextIo_ + 1) % io_.size();
  acceptor_.async_accept(io, [this](beast::error_code ec, tcp::socket socket) {
    if (Stopping() || !acceptor_.is_open()) return;
    if (ec) {
      // Out of file descriptors or memory: try again a little later rather
      // than spin.
      acceptPause_.expires_after(std::chrono::milliseconds(100));
      return acceptPause_.async_wait([this](beast::error_code) { Accept(); });
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<TSession>(std::move(socket), *this)->Start();
    Accept();
  });
}

void THttpServer::Register(TSession* session, const std::shared_ptr<TSession>& shared) {
  std::lock_guard lock(sessionsLock_);
  sessions_[session] = shared;
}

void THttpServer::Unregister(TSession* session) {
  std::lock_guard lock(sessionsLock_);
  sessions_.erase(session);
  if (sessions_.empty()) sessionsGone_.notify_all();
}

std::vector<std::shared_ptr<TSession>> THttpServer::OpenSessions() {
  std::vector<std::shared_ptr<TSession>> open;
  std::lock_guard lock(sessionsLock_);
  for (auto& [raw, weak] : sessions_) {
    if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  return open;
}

void THttpServer::Stop() {
  std::call_once(stopOnce_, [this] {
    stopping_.store(true, std::memory_order_release);
    asio::post(*io_.front(), [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      acceptPause_.cancel();
    });
    // Idle connections end now; a request in a module is answered first
    // (with "Connection: close").
    for (auto& session : OpenSessions()) session->CloseIfIdle();
    // The module calls end before the modules can be unloaded. The I/O
    // threads keep running meanwhile for their body reads and responses.
    requestPool_.join();
    {
      std::unique_lock lock(sessionsLock_);
      sessionsGone_.wait_for(lock, std::chrono::seconds(5), [this] { return sessions_.empty(); });
    }
    for (auto& session : OpenSessions()) session->Close();
    work_.clear();
    for (auto& io : io_) io->stop();
    for (std::thread& thread : ioThreads_) {
      if (thread.joinable()) thread.join();
    }
    // Connections still waiting for room end with the I/O contexts.
    bodyMemory_.Close();
  });
}
