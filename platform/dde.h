// Client conversations with programs that take commands from other programs. A server
// listens on a local socket named by its service and topic in a folder of the user's
// runtime directory that only the user may enter.
//
// The exchange: the client sends a command text followed by one zero byte; the server
// answers one byte, 1 when it took the command and 0 when it refused it.
#pragma once
#include <string>

namespace platform {

// The private folder ($XDG_RUNTIME_DIR/brindlemarch-dde/, made with mode 0700). Empty
// when it cannot be made or belongs to someone else or is open to others.
std::string dde_folder();
// The socket path of a service and topic: both lower-cased (names compare without
// case), characters other than letters, digits, '.', '-' and '_' written as %xx.
std::string dde_socket_path(const std::string& service, const std::string& topic);

// Connects to the server of service and topic; the connection, or -1 when no server answers.
int dde_connect(const std::string& service, const std::string& topic);
// Sends text as one command and waits at most timeout_ms for the answer; true when the
// server took it.
bool dde_execute(int connection, const std::string& text, int timeout_ms);
void dde_disconnect(int connection);

// For servers (and tests): listens on the socket of service and topic; -1 on failure.
int dde_listen(const std::string& service, const std::string& topic);

}  // namespace platform
