// The HTTP side of the web server: accepts connections, reads requests with
// keep-alive, refuses what no module may see (malformed requests, a missing
// Host, transfer codings other than chunked, bodies over the cap or later
// than the body time, unknown modules), reads each body whole within the
// memory that all bodies share and hands the request to its module on a
// pool of request threads through the module's control block.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BodyMemory.h"
#include "ServerSettings.h"
#include "WebServiceModules.h"

class TSession;

class THttpServer {
 public:
  // Binds the listening socket; throws boost::system::system_error when the
  // address or port cannot be had.
  THttpServer(const TServerSettings& settings, const TWebServiceModules& modules);
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // The port listened on (the one the system chose when Port was 0).
  unsigned short Port() const;

  // Starts the I/O threads and accepting; returns at once.
  void Start();
  // Stops accepting, ends every connection, waits for the module calls in
  // progress and stops the threads. Not from an I/O thread. Idempotent.
  void Stop();

  const TServerSettings& Settings() const { return settings_; }
  const TWebServiceModules& Modules() const { return modules_; }
  boost::asio::thread_pool& RequestPool() { return requestPool_; }
  TBodyMemory& BodyMemory() { return bodyMemory_; }
  bool Stopping() const { return stopping_.load(std::memory_order_acquire); }

  void Register(TSession* session, const std::shared_ptr<TSession>& shared);
  void Unregister(TSession* session);

 private:
  void Accept();
  std::vector<std::shared_ptr<TSession>> OpenSessions();

  const TServerSettings settings_;
  const TWebServiceModules& modules_;
  std::mutex sessionsLock_;
  std::unordered_map<TSession*, std::weak_ptr<TSession>> sessions_;  // guarded by sessionsLock_
  std::condition_variable sessionsGone_;
  std::atomic<bool> stopping_{false};
  std::once_flag stopOnce_;
  // Before the I/O contexts: a connection that ends with them gives its
  // body's room back here.
  TBodyMemory bodyMemory_;
  // One I/O context per I/O thread; a connection stays on the context that
  // accepted it, so its handlers never run at the same time and the threads
  // share no scheduler.
  using TWorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  std::vector<std::unique_ptr<boost::asio::io_context>> io_;
  // Keep the I/O threads running while a module call may still post its
  // response, also after accepting has stopped.
  std::vector<TWorkGuard> work_;
  std::size_t nextIo_ = 0;  // the context of the next connection (accepting runs on io_[0])
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptPause_;
  boost::asio::thread_pool requestPool_;
  std::vector<std::thread> ioThreads_;
};
