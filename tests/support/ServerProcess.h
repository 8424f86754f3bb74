// The installed web server as the tests run it: a working folder laid out by
// `cmake --install`, and a tavaserver process started in it on a free
// loopback port, with a small HTTP client to talk to it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

extern char** environ;

// Installs the build into folder (ending in "/"); throws when the install
// fails.
void InstallInto(const std::string& folder);

class ServerProcess {
 public:
  // Starts folder/tavaserver with the flags and waits until it listens.
  explicit ServerProcess(const std::string& folder, std::vector<std::string> flags = {})
      : output_(folder + "server-" + std::to_string(++started_) + ".out") {
    std::vector<std::string> args{folder + "tavaserver"};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start tavaserver");
    const std::regex listening("listening on http://[^:]+:([0-9]+)/");
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::smatch match;
      const std::string out = ReadFile(output_);
      if (std::regex_search(out, match, listening)) port_ = static_cast<unsigned short>(std::stoi(match[1]));
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (port_ == 0) throw std::runtime_error("tavaserver did not start: " + ReadFile(output_));
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  std::string Output() const { return ReadFile(output_); }

  // Sends the signal and waits up to timeout for the exit; the exit status,
  // or nothing when it did not end in time or ended by a signal.
  std::optional<int> Stop(int signal, std::chrono::seconds timeout) {
    kill(pid_, signal);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // The number of open file descriptors of the server.
  std::size_t OpenFiles() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      ++n;
    }
    return n;
  }

 private:
  std::string output_;
  pid_t pid_ = 0;
  unsigned short port_ = 0;
  static inline int started_ = 0;
};

struct HttpAnswer {
  int Status = 0;
  std::string ContentType;
  std::string Body;
  bool KeepAlive = false;
  std::uint64_t ContentLength = 0;
  std::string RetryAfter;
};

// One client connection to the loopback port.
class HttpClient {
 public:
  explicit HttpClient(unsigned short port) : socket_(io_) {
    socket_.connect({boost::asio::ip::address_v4::loopback(), port});
  }

  void SendRaw(std::string_view bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }

  // The next response; head: the answer to a HEAD request (no body follows).
  HttpAnswer Read(bool head = false) {
    namespace http = boost::beast::http;
    http::response_parser<http::string_body> parser;
    parser.body_limit(256 * 1024 * 1024);
    parser.skip(head);
    http::read(socket_, buffer_, parser);
    const auto& response = parser.get();
    return {static_cast<int>(response.result_int()), std::string(response[http::field::content_type]),
            response.body(), response.keep_alive(), parser.content_length().value_or(0),
            std::string(response[http::field::retry_after])};
  }

  HttpAnswer Send(const std::string& method, const std::string& target, const std::string& body = {},
                  const std::vector<std::pair<std::string, std::string>>& headers = {}, unsigned version = 11) {
    namespace http = boost::beast::http;
    http::request<http::string_body> request(http::string_to_verb(method), target, version);
    request.method_string(method);
    request.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    if (!body.empty()) request.prepare_payload();
    http::write(socket_, request);
    return Read();
  }

  // True when the server has closed the connection (reads end of stream).
  bool ClosedByServer() {
    boost::system::error_code ec;
    char byte;
    socket_.read_some(boost::asio::buffer(&byte, 1), ec);
    return ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset;
  }

  void Close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// The build installed into a temporary folder with tavaserver running in it,
// kept by an end-to-end suite for all its tests: Start in SetUpTestSuite,
// Stop in TearDownTestSuite.
class TInstalledServer {
 public:
  // The one web service of the installed module.
  static constexpr const char* Service = "/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService";

  // Installs into a new temporary folder, makes the sub folders, lets prepare
  // write TAVA.INI (and whatever else the suite needs) into the folder (its
  // path ends in "/"), and starts the server.
  void Start(const std::vector<std::string>& folders, const std::function<void(const std::string& dir)>& prepare);
  // Stops the server, then removes the folder.
  void Stop();

  const std::string& Dir() const { return folder_->Path(); }
  unsigned short Port() const { return process_->Port(); }
  ServerProcess& Process() { return *process_; }

  // body posted to the module's web service with the Content-Type.
  HttpAnswer PostService(const std::string& body, const std::string& contentType) const {
    return HttpClient(Port()).Send("POST", Service, body, {{"Content-Type", contentType}});
  }

 private:
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<ServerProcess> process_;
};
