// The installed web server as the tests run it: a working folder laid out by
// `cmake --install`, and a tavaserver process started in it on a free
// loopback port, with a small HTTP client to talk to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TempFolder.h"

// Installs the build into folder (ending in "/"); throws when the install
// fails.
void InstallInto(const std::string& folder);

class ServerProcess {
 public:
  // Starts folder/tavaserver with the flags and waits until it listens.
  explicit ServerProcess(const std::string& folder, std::vector<std::string> flags = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  std::string Output() const { return ReadFile(output_); }

  // Sends the signal and waits up to timeout for the exit; the exit status,
  // or nothing when it did not end in time or ended by a signal.
  std::optional<int> Stop(int signal, std::chrono::seconds timeout);

  // The number of open file descriptors of the server.
  std::size_t OpenFiles() const;

 private:
  std::string output_;
  pid_t pid_ = 0;
  unsigned short port_ = 0;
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
  explicit HttpClient(unsigned short port);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void SendRaw(std::string_view bytes);

  // Waits until the server has taken every byte sent so far from its side of
  // the connection (the client's socket holds nothing unacknowledged and the
  // kernel's receive queue of the server's socket is empty): a sign that it
  // has read them, in place of a guess of how long that takes. False when
  // that did not happen within the bound.
  bool TakenByServer(std::chrono::milliseconds bound = std::chrono::seconds(60));
  // Whether an answer (or the end of the connection) is there to read, or
  // comes within the time given.
  bool AnswerWaiting(std::chrono::milliseconds within);

  // The next response; head: the answer to a HEAD request (no body follows).
  HttpAnswer Read(bool head = false);

  HttpAnswer Send(const std::string& method, const std::string& target, const std::string& body = {},
                  const std::vector<std::pair<std::string, std::string>>& headers = {}, unsigned version = 11);

  // True when the server has closed the connection (reads end of stream).
  bool ClosedByServer();

  void Close();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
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

// The lines of a log text (split at CR LF) that do not begin with their time
// and source ("HH:NN:SS ! "): none in a log that is one text of whole lines.
std::vector<std::string> RegelsZonderTijd(const std::string& log);
