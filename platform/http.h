// The HTTP and HTTPS client beneath the channels: a session (agent and proxy), a connection
// (host and port) and one request on it, whose response is read in blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Error numbers of the HTTP layer, as the callers log and return them.
enum class HttpError {
  kHttpErrOutOfHandles = 12001,
  kHttpErrTimeout = 12002,
  kHttpErrInternal = 12004,
  kHttpErrInvalidUrl = 12005,
  kHttpErrUnrecognizedScheme = 12006,
  kHttpErrNameNotResolved = 12007,
  kHttpErrInvalidOption = 12009,
  kHttpErrShutdown = 12012,
  kHttpErrIncorrectHandleType = 12018,
  kHttpErrIncorrectHandleState = 12019,
  kHttpErrCannotConnect = 12029,
  kHttpErrConnectionError = 12030,
  kHttpErrRedirectFailed = 12156,
  kHttpErrInvalidServerResponse = 12152,
  kHttpErrSecureFailure = 12175,
  kHttpErrAnswerTooLarge = 12184,  // the answer went beyond the request's size limit
};

// Limits of one request, so that a slow or endless answer cannot hold the client or fill its
// memory: the bytes of the answer's body, the lowest transfer rate averaged over a window of
// seconds, and the time of the whole request. 0 leaves a limit off.
struct HttpLimits {
  uint64_t max_body_bytes = 0;
  long min_bytes_per_second = 1;
  long rate_window_seconds = 30;
  long total_seconds = 0;
};

// Why a secure connection was refused (one of these, or 0 when it was not refused).
enum class HttpSecureFlag : uint32_t {
  kSecureRevocationFailed = 1,
  kSecureInvalidCert = 2,
  kSecureCertRevoked = 4,
  kSecureInvalidCa = 8,
  kSecureCertCnInvalid = 16,
  kSecureCertDateInvalid = 32,
  kSecureChannelError = 0x80000000u,
};

// Access types of a session.
enum class HttpAccess { kHttpAccessDefault = 0, kHttpAccessNoProxy = 1, kHttpAccessNamedProxy = 3 };

struct HttpSession;
struct HttpConnection;
struct HttpRequest;

// The objects are the curl module's; their owners close them there when they go. A connection
// and its requests must go before the session they were made in.
struct HttpClose {
  void operator()(HttpSession* session) const;
  void operator()(HttpConnection* connection) const;
  void operator()(HttpRequest* request) const;
};
using HttpSessionPtr = std::unique_ptr<HttpSession, HttpClose>;
using HttpConnectionPtr = std::unique_ptr<HttpConnection, HttpClose>;
using HttpRequestPtr = std::unique_ptr<HttpRequest, HttpClose>;

// A session for the user agent. With HttpAccess::kHttpAccessNamedProxy the proxy ("host:port", or
// per-scheme entries "http=host:port;https=host:port") carries every request except those to
// hosts of the bypass list (entries separated by ";", "," or blanks: host names, "*.domain",
// and "<local>" for host names without a dot). The default access type takes the proxy of
// the environment (http_proxy, https_proxy, no_proxy). Null and *error on failure.
HttpSessionPtr http_session_open(const std::string& agent, int access_type, const std::string& proxy,
                                 const std::string& bypass, int* error);

// A connection to host and port (nothing is sent yet). The host must be a plain host name or
// address; anything else gives HttpError::kHttpErrInvalidUrl. Null and *error on failure.
HttpConnectionPtr http_connect(HttpSession* session, const std::string& host, int port, int* error);

// A request for verb and object path (Windows-1252; other than plain characters it travels
// percent-encoded as UTF-8). secure: over TLS, with the server's certificate and host name
// checked. bypass_cache asks caches and proxies for a fresh answer.
HttpRequestPtr http_request_open(HttpConnection* connection, const std::string& verb, const std::string& path,
                                 bool secure, bool bypass_cache, int* error);
// Adds "Name: value" (or "Name:value") unless a header of that name is there already; false
// for a text that is no header.
bool http_request_add_header(HttpRequest* request, const std::string& header);
// Sets the limits of the request (before it is sent).
void http_request_set_limits(HttpRequest* request, const HttpLimits& limits);
// Sends the request with the body and receives the response head and body; 0 or an error.
// A redirect on the same host is followed (at most 10); one to another host is refused with
// HttpError::kHttpErrRedirectFailed, so that neither the body nor credentials travel elsewhere. A large
// body is kept in a temporary file, not in memory.
int http_request_send(HttpRequest* request, const char* body, size_t length);
// What went wrong beyond the error number: the host of a refused redirect ("redirect to
// <host> refused"), or the limit that ended the transfer; empty when there is nothing to add.
std::string http_request_failure_detail(const HttpRequest* request);
// The status code of the response (0 when none arrived).
int http_request_status(const HttpRequest* request);
// Why the secure connection was refused (an HttpSecureFlag), 0 when it was not.
uint32_t http_request_secure_failure(const HttpRequest* request);
// Bytes of the response body not read yet.
size_t http_request_available(const HttpRequest* request);
// Reads up to size bytes of the body: the count, 0 at the end, -1 when nothing was received.
long http_request_read(HttpRequest* request, char* buffer, size_t size);

// A site's own certificate authorities, trusted for every secure request in addition to the
// system's: a file of PEM certificates, or a folder whose files are; empty for the system's
// alone. The certificate and host-name checks stay as they are.
void http_set_ca_bundle(const std::string& path);
const std::string& http_ca_bundle();

}  // namespace platform
