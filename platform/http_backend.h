// What the curl module (brindlemarch-http.so) does: sessions, connections and requests.
#pragma once
#include "platform/backend.h"
#include "platform/http.h"

namespace platform {

struct HttpBackend {
  unsigned size = sizeof(HttpBackend);
  decltype(&http_session_open) session_open;
  decltype(&http_session_close) session_close;
  decltype(&http_connect) connect;
  decltype(&http_connection_close) connection_close;
  decltype(&http_request_open) request_open;
  decltype(&http_request_add_header) add_header;
  decltype(&http_request_send) send;
  decltype(&http_request_status) status;
  decltype(&http_request_secure_failure) secure_failure;
  decltype(&http_request_available) available;
  decltype(&http_request_read) read;
  decltype(&http_request_close) request_close;
  decltype(&http_request_set_limits) set_limits;
  decltype(&http_request_failure_detail) failure_detail;
};

// The module's table, loaded at the first call; null when it cannot be loaded.
inline const HttpBackend* http_backend() {
  static const HttpBackend* table = backend<HttpBackend>("http");
  return table;
}

}  // namespace platform
