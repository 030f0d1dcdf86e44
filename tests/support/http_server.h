// A small HTTP server on 127.0.0.1 for tests: a free port, every request recorded, answers
// scripted in advance. It also stands in for a proxy (the request target is then a full URL).
#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bmtest {

struct HttpRecord {
  std::string method;
  std::string target;  // as on the request line
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;
  // The value of the first header of that name (without regard to case), empty when none.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

struct HttpReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool drop = false;  // close the connection without any answer
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string site() const;
  // Answers given in turn; when none is queued the default answer is given.
  void queue(const HttpReply& reply);
  void set_default(const HttpReply& reply);
  std::vector<HttpRecord> requests() const;
  size_t request_count() const;

 private:
  void serve();
  void handle(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::deque<HttpReply> queued_;
  HttpReply default_;
  std::vector<HttpRecord> records_;
};

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int unused_port();

}  // namespace bmtest
