#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {
// Numbers the output files of the servers a program starts.
int started = 0;
}  // namespace

// Installs the build into folder; throws when the install fails.
void InstallInto(const std::string& folder) {
  const std::string command = std::string(CMAKE_COMMAND_PATH) + " --install " + BUILD_DIR + " --prefix " + folder +
                              " > " + folder + "install.out 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("install failed: " + ReadFile(folder + "install.out"));
}

ServerProcess::ServerProcess(const std::string& folder, std::vector<std::string> flags)
    : output_(folder + "server-" + std::to_string(++started) + ".out") {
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
  // A loaded machine may take a while to start it.
  for (int i = 0; i < 1200 && port_ == 0; ++i) {
    std::smatch match;
    const std::string out = ReadFile(output_);
    if (std::regex_search(out, match, listening)) port_ = static_cast<unsigned short>(std::stoi(match[1]));
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (port_ == 0) throw std::runtime_error("tavaserver did not start: " + ReadFile(output_));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ServerProcess::Stop(int signal, std::chrono::seconds timeout) {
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

std::size_t ServerProcess::OpenFiles() const {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
    ++n;
  }
  return n;
}

struct HttpClient::Connection {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket{io};
  boost::beast::flat_buffer buffer;
};

HttpClient::HttpClient(unsigned short port) : connection_(std::make_unique<Connection>()) {
  connection_->socket.connect({boost::asio::ip::address_v4::loopback(), port});
}

HttpClient::~HttpClient() = default;

void HttpClient::SendRaw(std::string_view bytes) {
  boost::asio::write(connection_->socket, boost::asio::buffer(bytes));
}

namespace {

// The send and receive queues of the loopback socket from local port to
// remote port, as /proc/net/tcp lists them ("0100007F:1F90" addresses,
// "tx:rx" queues in hexadecimal); nothing when there is no such socket.
std::optional<std::pair<unsigned long, unsigned long>> Queues(unsigned short local, unsigned short remote) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, localAddress, remoteAddress, state, queues;
    fields >> slot >> localAddress >> remoteAddress >> state >> queues;
    const auto port = [](const std::string& address) {
      return static_cast<unsigned short>(std::stoul(address.substr(address.find(':') + 1), nullptr, 16));
    };
    if (localAddress.find(':') == std::string::npos || remoteAddress.find(':') == std::string::npos) continue;
    if (port(localAddress) != local || port(remoteAddress) != remote) continue;
    const std::size_t colon = queues.find(':');
    if (colon == std::string::npos) continue;
    return std::make_pair(std::stoul(queues.substr(0, colon), nullptr, 16),
                          std::stoul(queues.substr(colon + 1), nullptr, 16));
  }
  return std::nullopt;
}

}  // namespace

bool HttpClient::TakenByServer(std::chrono::milliseconds bound) {
  const unsigned short client = connection_->socket.local_endpoint().port();
  const unsigned short server = connection_->socket.remote_endpoint().port();
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    // Every byte sent has reached the server's side (nothing unacknowledged
    // on the client's), and the server has read it from there.
    const auto sent = Queues(client, server);
    const auto received = Queues(server, client);
    if (sent && received && sent->first == 0 && received->second == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool HttpClient::AnswerWaiting(std::chrono::milliseconds within) {
  if (connection_->buffer.size() > 0) return true;
  pollfd fd{connection_->socket.native_handle(), POLLIN, 0};
  return poll(&fd, 1, static_cast<int>(within.count())) > 0;
}

HttpAnswer HttpClient::Read(bool head) {
  namespace http = boost::beast::http;
  http::response_parser<http::string_body> parser;
  parser.body_limit(256 * 1024 * 1024);
  parser.skip(head);
  http::read(connection_->socket, connection_->buffer, parser);
  const auto& response = parser.get();
  return {static_cast<int>(response.result_int()), std::string(response[http::field::content_type]),
          response.body(), response.keep_alive(), parser.content_length().value_or(0),
          std::string(response[http::field::retry_after])};
}

HttpAnswer HttpClient::Send(const std::string& method, const std::string& target, const std::string& body,
                            const std::vector<std::pair<std::string, std::string>>& headers, unsigned version) {
  namespace http = boost::beast::http;
  http::request<http::string_body> request(http::string_to_verb(method), target, version);
  request.method_string(method);
  request.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = body;
  if (!body.empty()) request.prepare_payload();
  http::write(connection_->socket, request);
  return Read();
}

bool HttpClient::ClosedByServer() {
  boost::system::error_code ec;
  char byte;
  connection_->socket.read_some(boost::asio::buffer(&byte, 1), ec);
  return ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset;
}

void HttpClient::Close() {
  boost::system::error_code ignored;
  connection_->socket.close(ignored);
}

void TInstalledServer::Start(const std::vector<std::string>& folders,
                             const std::function<void(const std::string& dir)>& prepare) {
  folder_ = std::make_unique<TempFolder>();
  const std::string& dir = folder_->Path();
  InstallInto(dir);
  for (const std::string& folder : folders) folder_->MakeFolder(folder);
  prepare(dir);
  process_ = std::make_unique<ServerProcess>(dir);
}

void TInstalledServer::Stop() {
  process_.reset();
  folder_.reset();
}

std::vector<std::string> RegelsZonderTijd(const std::string& log) {
  static const std::regex regelBegin("[0-9]{2}:[0-9]{2}:[0-9]{2} ! [^\r\n]*");
  std::vector<std::string> zonder;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t einde = log.find("\r\n", at);
    std::string regel = log.substr(at, einde == std::string::npos ? std::string::npos : einde - at);
    if (!std::regex_match(regel, regelBegin)) zonder.push_back(std::move(regel));
    if (einde == std::string::npos) break;
    at = einde + 2;
  }
  return zonder;
}
