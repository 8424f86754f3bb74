// A listening TCP socket on 127.0.0.1 at a port the kernel picks. On its own
// it accepts connections in the kernel but never speaks: a server that hangs.
// The loopback peers serve their connections from one.
#pragma once

class TLoopbackListener {
 public:
  // Raises std::runtime_error when no socket can listen.
  TLoopbackListener();
  ~TLoopbackListener();
  TLoopbackListener(const TLoopbackListener&) = delete;
  TLoopbackListener& operator=(const TLoopbackListener&) = delete;

  int Socket() const { return socket_; }
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A server that accepts connections but never answers.
using TSilentServer = TLoopbackListener;
