// What the curl module (brindlemarch-http.so) does: sessions, connections and requests. The
// calls are those of platform/http.h, which says what each does; the objects are the module's,
// and only it closes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/http.h"

namespace platform {

struct HttpClient {
  static constexpr const char* kModule = "http";
  static constexpr const char* kEntry = "bm_http_client";

  virtual HttpSession* session_open(const std::string& agent, int access_type, const std::string& proxy,
                                    const std::string& bypass, int* error) = 0;
  virtual void session_close(HttpSession* session) = 0;
  virtual HttpConnection* connect(HttpSession* session, const std::string& host, int port, int* error) = 0;
  virtual void connection_close(HttpConnection* connection) = 0;
  virtual HttpRequest* request_open(HttpConnection* connection, const std::string& verb, const std::string& path,
                                    bool secure, bool bypass_cache, int* error) = 0;
  virtual void request_close(HttpRequest* request) = 0;
  virtual bool add_header(HttpRequest* request, const std::string& header) = 0;
  virtual void set_limits(HttpRequest* request, const HttpLimits& limits) = 0;
  virtual int send(HttpRequest* request, const char* body, size_t length) = 0;
  virtual std::string failure_detail(const HttpRequest* request) = 0;
  virtual int status(const HttpRequest* request) = 0;
  virtual uint32_t secure_failure(const HttpRequest* request) = 0;
  virtual size_t available(const HttpRequest* request) = 0;
  virtual long read(HttpRequest* request, char* buffer, size_t size) = 0;

 protected:
  ~HttpClient() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
