// The HTTP client, reached through the curl module. Without the module every opening
// call fails as an internal error.
#include "platform/http.h"

#include "platform/http_backend.h"
#include "platform/platform_state.h"

namespace platform {

// Only the module makes these objects, so it is there when they go.
void HttpClose::operator()(HttpSession* session) const { backend<HttpClient>()->session_close(session); }
void HttpClose::operator()(HttpConnection* connection) const { backend<HttpClient>()->connection_close(connection); }
void HttpClose::operator()(HttpRequest* request) const { backend<HttpClient>()->request_close(request); }

HttpSessionPtr http_session_open(const std::string& agent, int access_type, const std::string& proxy,
                                 const std::string& bypass, int* error) {
  if (HttpClient* h = backend<HttpClient>())
    return HttpSessionPtr(h->session_open(agent, access_type, proxy, bypass, error));
  if (error) *error = int(HttpError::kHttpErrInternal);
  return nullptr;
}
HttpConnectionPtr http_connect(HttpSession* session, const std::string& host, int port, int* error) {
  if (HttpClient* h = backend<HttpClient>()) return HttpConnectionPtr(h->connect(session, host, port, error));
  if (error) *error = int(HttpError::kHttpErrInternal);
  return nullptr;
}
HttpRequestPtr http_request_open(HttpConnection* connection, const std::string& verb, const std::string& path,
                                 bool secure, bool bypass_cache, int* error) {
  if (HttpClient* h = backend<HttpClient>())
    return HttpRequestPtr(h->request_open(connection, verb, path, secure, bypass_cache, error));
  if (error) *error = int(HttpError::kHttpErrInternal);
  return nullptr;
}

// The calls below take an object that only the module can have made.
bool http_request_add_header(HttpRequest* request, const std::string& header) {
  return request && backend<HttpClient>()->add_header(request, header);
}
int http_request_send(HttpRequest* request, const char* body, size_t length) {
  return request ? backend<HttpClient>()->send(request, body, length) : int(HttpError::kHttpErrIncorrectHandleType);
}
int http_request_status(const HttpRequest* request) { return request ? backend<HttpClient>()->status(request) : 0; }
uint32_t http_request_secure_failure(const HttpRequest* request) {
  return request ? backend<HttpClient>()->secure_failure(request) : 0;
}
size_t http_request_available(const HttpRequest* request) {
  return request ? backend<HttpClient>()->available(request) : 0;
}
long http_request_read(HttpRequest* request, char* buffer, size_t size) {
  return request ? backend<HttpClient>()->read(request, buffer, size) : -1;
}
void http_request_set_limits(HttpRequest* request, const HttpLimits& limits) {
  if (request) backend<HttpClient>()->set_limits(request, limits);
}
std::string http_request_failure_detail(const HttpRequest* request) {
  return request ? backend<HttpClient>()->failure_detail(request) : std::string();
}

// Kept in the program, where the module reads it; every session of a run sets it anew.
namespace {
struct CaBundle : PlatformState {
  std::string path;
};
}  // namespace
void http_set_ca_bundle(const std::string& path) { platform_state<CaBundle>().path = path; }
const std::string& http_ca_bundle() { return platform_state<CaBundle>().path; }

}  // namespace platform
