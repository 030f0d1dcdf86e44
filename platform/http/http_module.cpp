// The table of the curl module.
#include "platform/http_backend.h"

namespace platform::curl {
// Gathers the HTTP functions of platform::curl into one table of pointers, handed out through a
// single exported C function. The declarations are here only so that the table can take their
// addresses. Objects travel through the calls as pointers: a session from http_session_open goes
// into http_connect, the connection into http_request_open, and the request into the calls that
// add headers, send, read and report, with a separate close call for each kind.
HttpSession* http_session_open(const std::string& agent, int access_type, const std::string& proxy,
                               const std::string& bypass, int* error);
void http_session_close(HttpSession* session);
HttpConnection* http_connect(HttpSession* session, const std::string& host, int port, int* error);
void http_connection_close(HttpConnection* connection);
HttpRequest* http_request_open(HttpConnection* connection, const std::string& verb, const std::string& path,
                               bool secure, bool bypass_cache, int* error);
bool http_request_add_header(HttpRequest* request, const std::string& header);
int http_request_send(HttpRequest* request, const char* body, size_t length);
int http_request_status(const HttpRequest* request);
uint32_t http_request_secure_failure(const HttpRequest* request);
size_t http_request_available(const HttpRequest* request);
long http_request_read(HttpRequest* request, char* buffer, size_t size);
void http_request_close(HttpRequest* request);
void http_request_set_limits(HttpRequest* request, const HttpLimits& limits);
std::string http_request_failure_detail(const HttpRequest* request);
}  // namespace platform::curl

// C linkage leaves the name unmangled, so it can be found as plain text. The const void* carries
// no type, so whoever receives it must cast it to the same table type.
extern "C" const void* bm_backend_http() {
  using namespace platform::curl;
  // Filled by position, so the entries must follow the order of the table's fields. Being static,
  // it is built once and its address stays valid after the return.
  static const platform::HttpBackend table{sizeof(platform::HttpBackend),
                                           http_session_open,
                                           http_session_close,
                                           http_connect,
                                           http_connection_close,
                                           http_request_open,
                                           http_request_add_header,
                                           http_request_send,
                                           http_request_status,
                                           http_request_secure_failure,
                                           http_request_available,
                                           http_request_read,
                                           http_request_close,
                                           http_request_set_limits,
                                           http_request_failure_detail};
  return &table;
}
