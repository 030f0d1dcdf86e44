// The HTTP client on libcurl easy handles, the curl module's object: one handle per connection,
// the response body kept until it is read (the first part in memory, the rest in a temporary
// file).
#include <curl/curl.h>
#include <dirent.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/http_backend.h"
#include "platform/text_ascii.h"
#include "platform/text_utf8.h"

namespace platform {

struct HttpSession {
  std::string agent;
  HttpAccess access_type = HttpAccess::kHttpAccessDefault;
  std::string proxy;
  std::vector<std::string> bypass;
};

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// The requests of a connection share its one easy handle, and send() resets that handle, so their
// transfers must run one after another.
struct HttpConnection {
  HttpSession* session = nullptr;
  std::string host;
  int port = 80;
  std::unique_ptr<CURL, EasyCleanup> easy;
};

// After a successful transfer total equals body.size() plus spooled. Memory is filled before the
// file, so reading the two in that order gives the answer back in sequence.
struct HttpRequest {
  HttpConnection* connection = nullptr;
  std::string verb;
  std::string url;
  bool secure = false;
  std::vector<std::string> headers;
  int status = 0;
  uint32_t secure_failure = 0;
  // Set once send() has tried the transfer, even when it failed; it bars a second send() and lets
  // read() begin.
  bool received = false;
  HttpLimits limits;
  std::string detail;  // what http_request_failure_detail tells
  // The body: its first part in memory, the rest spooled to an unnamed temporary file.
  std::string body;
  // Opened by tmpfile(), so closing it also removes the file from disk.
  std::FILE* spool = nullptr;
  uint64_t spooled = 0;
  uint64_t total = 0;
  // Tells a stop at the size limit from a failed write, since curl reports both as the same write
  // error.
  bool too_large = false;
  size_t read_offset = 0;
  uint64_t spool_read = 0;
  ~HttpRequest() {
    if (spool) std::fclose(spool);
  }
  // Forgets the stored answer but leaves headers, limits and detail alone, so send() can call it
  // between two hops of one request.
  void clear_body() {
    body.clear();
    if (spool) std::fclose(spool);
    spool = nullptr;
    spooled = total = spool_read = 0;
    read_offset = 0;
    too_large = false;
  }
};

}  // namespace platform

namespace platform::curl {

namespace {

// curl does not take over a header list, so it has to outlive the transfer and be freed here.
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The static runs curl's global setup once, at the first session. A failure is remembered too, so
// every later session_open() fails with kHttpErrInternal.
bool global_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Matches a bypass entry with "*" wildcards against a host, without regard to case.
bool glob_match(const char* pattern, const char* text) {
  // A used-up pattern matches only at the end of the text, so "example" does not match
  // "example.com".
  if (*pattern == 0) return *text == 0;
  if (*pattern == '*') {
    // Tries the rest of the pattern at every position, the end included, so "*" may stand for
    // nothing. "*.example.com" matches "a.example.com" but not "example.com", which lacks the
    // first dot.
    for (const char* t = text;; ++t) {
      if (glob_match(pattern + 1, t)) return true;
      if (*t == 0) return false;
    }
  }
  return *text != 0 && ascii_lower(*pattern) == ascii_lower(*text) && glob_match(pattern + 1, text + 1);
}

// Cuts at ";", "," and bytes up to the blank, dropping empty items: "a; b,,c" gives a, b and c.
// The unsigned cast keeps bytes from 0x80 up from counting as blanks where char is signed.
std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  for (char c : text) {
    if (c == ';' || c == ',' || static_cast<unsigned char>(c) <= ' ') {
      if (!item.empty()) out.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) out.push_back(item);
  return out;
}

// A plain host name or address: letters, digits, ".", "-", "_" and the bytes of other
// alphabets. Anything else would change which server the request goes to.
bool plain_host(const std::string& host) {
  if (host.empty()) return false;
  for (char ch : host) {
    // isalnum() is undefined for negative values, which bytes from 0x80 up would be where char is
    // signed.
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c >= 0x80) continue;
    return false;
  }
  return true;
}

// The object path as it travels: UTF-8, with blanks, controls, "#", "%" not starting an escape
// and the bytes of other alphabets percent-encoded; a missing leading "/" is added.
std::string encode_path(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Converting first means that the bytes of the UTF-8 form are escaped: 0xE9 becomes C3 A9 and
  // travels as "%C3%A9".
  std::string utf8 = cp1252_to_utf8(path);
  std::string out;
  if (utf8.empty() || utf8[0] != '/') out += '/';
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // An escape already in the path is kept, so it is not encoded twice; a lone "%" becomes "%25".
    // "a b%20%" thus gives "/a%20b%20%25".
    bool escape_start = c == '%' && i + 2 < utf8.size() && std::isxdigit(static_cast<unsigned char>(utf8[i + 1])) &&
                        std::isxdigit(static_cast<unsigned char>(utf8[i + 2]));
    if (c <= ' ' || c >= 0x7F || c == '#' || c == '"' || c == '<' || c == '>' || (c == '%' && !escape_start)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// The proxy for a request to host: nullptr to take the environment's, "" for none.
const char* proxy_for(const HttpSession* s, const std::string& host, bool secure, std::string& storage) {
  if (s->access_type == HttpAccess::kHttpAccessNoProxy) return "";
  if (s->access_type != HttpAccess::kHttpAccessNamedProxy) return nullptr;
  for (const std::string& entry : s->bypass) {
    if (entry == "<local>") {
      if (host.find('.') == std::string::npos) return "";
    } else if (glob_match(entry.c_str(), host.c_str())) {
      return "";
    }
  }
  if (s->proxy.find('=') == std::string::npos) {
    storage = s->proxy;
  } else {
    // Per-scheme entries: "http=proxy:8080;https=proxy:8443".
    storage.clear();
    const std::string scheme = secure ? "https" : "http";
    for (const std::string& entry : split_list(s->proxy)) {
      size_t eq = entry.find('=');
      if (eq != std::string::npos && ascii_equal_nocase(entry.substr(0, eq), scheme)) {
        storage = entry.substr(eq + 1);
        break;
      }
    }
  }
  return storage.c_str();
}

// Up to this many bytes of a body stay in memory.
constexpr size_t kBodyInMemory = 1 << 20;

// curl calls this for each block of the body. Returning fewer bytes than it was given makes curl
// end the transfer with a write error.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<HttpRequest*>(user);
  size_t n = size * count;
  // total never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and 90
  // bytes stored, a block of 10 fits and one of 11 ends the transfer.
  if (r->limits.max_body_bytes && n > r->limits.max_body_bytes - r->total) {
    r->too_large = true;
    return 0;  // ends the transfer
  }
  r->total += n;
  // A block may straddle the boundary: with 1048000 bytes in memory and 2000 arriving, 576 fill
  // the memory part and 1424 go to the file.
  size_t to_memory = r->body.size() < kBodyInMemory ? std::min(n, kBodyInMemory - r->body.size()) : 0;
  r->body.append(data, to_memory);
  if (to_memory == n) return n;
  // The file is made only when a body outgrows memory. If it cannot be made or written, the
  // transfer ends and send() returns kHttpErrInternal.
  if (!r->spool) r->spool = std::tmpfile();
  if (!r->spool || std::fwrite(data + to_memory, 1, n - to_memory, r->spool) != n - to_memory) return 0;
  r->spooled += n - to_memory;
  return n;
}

// The host and port of an absolute address, through curl's own parser.
bool host_of(const char* url, std::string* host, long* port) {
  std::unique_ptr<CURLU, UrlCleanup> u(curl_url());
  if (!u) return false;
  bool ok = curl_url_set(u.get(), CURLUPART_URL, url, 0) == CURLUE_OK;
  char* h = nullptr;
  char* p = nullptr;
  if (ok) ok = curl_url_get(u.get(), CURLUPART_HOST, &h, 0) == CURLUE_OK;
  // The flag fills in the scheme's own port when the address has none, for example 443 for https.
  if (ok) ok = curl_url_get(u.get(), CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    *host = h;
    *port = std::strtol(p, nullptr, 10);
  }
  // curl allocated these strings, so curl must free them; after an early failure they are still
  // null, which curl_free() accepts.
  curl_free(h);
  curl_free(p);
  return ok;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int error_of(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return int(HttpError::kHttpErrUnrecognizedScheme);
    case CURLE_URL_MALFORMAT:
      return int(HttpError::kHttpErrInvalidUrl);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return int(HttpError::kHttpErrNameNotResolved);
    case CURLE_COULDNT_CONNECT:
      return int(HttpError::kHttpErrCannotConnect);
    case CURLE_OPERATION_TIMEDOUT:
      return int(HttpError::kHttpErrTimeout);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return int(HttpError::kHttpErrSecureFailure);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return int(HttpError::kHttpErrConnectionError);
    case CURLE_WEIRD_SERVER_REPLY:
      return int(HttpError::kHttpErrInvalidServerResponse);
    case CURLE_TOO_MANY_REDIRECTS:
      return int(HttpError::kHttpErrRedirectFailed);
    case CURLE_OUT_OF_MEMORY:
      return int(HttpError::kHttpErrOutOfHandles);
    default:
      return int(HttpError::kHttpErrInternal);
  }
}

// Adds the site's certificate authorities to the store the TLS library has already filled
// with the system's: every certificate of the file, or of each regular file in the folder.
bool add_ca_bundle(X509_STORE* store, const std::string& bundle) {
  struct stat st;
  if (stat(bundle.c_str(), &st) != 0) return false;
  // A path that is no folder is loaded as one file, and failing to load it fails the whole bundle.
  if (!S_ISDIR(st.st_mode)) return X509_STORE_load_locations(store, bundle.c_str(), nullptr) == 1;
  DIR* dir = opendir(bundle.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* e = readdir(dir)) {
    std::string file = bundle + "/" + e->d_name;
    // The leading dot rules out ".", ".." and hidden files. stat() follows symbolic links, so a
    // link to a regular file is loaded as well.
    if (e->d_name[0] == '.' || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file without a certificate (a note beside them) is passed over.
    if (X509_STORE_load_locations(store, file.c_str(), nullptr) == 1) any = true;
  }
  closedir(dir);
  // One loaded file is enough; a folder that yields no certificate counts as a failure.
  return any;
}

// curl calls this once its TLS context is set up and before the handshake. A bundle that cannot be
// loaded ends the connection instead of leaving just the system's authorities. The store still
// belongs to the context and must not be freed here.
CURLcode with_ca_bundle(CURL*, void* ssl_ctx, void* bundle) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  return store && add_ca_bundle(store, *static_cast<const std::string*>(bundle)) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// The reason a secure connection was refused, from the certificate check's result.
uint32_t secure_reason(CURL* easy, CURLcode code) {
  switch (code) {
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
      return uint32_t(HttpSecureFlag::kSecureChannelError);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
      break;
    default:
      return 0;
  }
  long verify = 0;
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
  // The numbers are the certificate verification results of the TLS library.
  switch (verify) {
    case 0:
    case 1:   // the chain was good and curl's own host-name check refused the name
    case 62:  // host name mismatch
      return uint32_t(HttpSecureFlag::kSecureCertCnInvalid);
    case 9:   // not yet valid
    case 10:  // expired
      return uint32_t(HttpSecureFlag::kSecureCertDateInvalid);
    case 23:
      return uint32_t(HttpSecureFlag::kSecureCertRevoked);
    case 2:
    case 18:
    case 19:
    case 20:
    case 21:
      return uint32_t(HttpSecureFlag::kSecureInvalidCa);
    case 3:
    case 11:
    case 12:
      return uint32_t(HttpSecureFlag::kSecureRevocationFailed);
    default:
      return uint32_t(HttpSecureFlag::kSecureInvalidCert);
  }
}

}  // namespace

// Holds no state of its own: everything lives in the objects passed in. They are made with new
// here and must come back to the matching close call, which deletes them.
class CurlClient final : public HttpClient {
 public:
  HttpSession* session_open(const std::string& agent, int access_type, const std::string& proxy,
                            const std::string& bypass, int* error) override;
  void session_close(HttpSession* session) override { delete session; }
  HttpConnection* connect(HttpSession* session, const std::string& host, int port, int* error) override;
  void connection_close(HttpConnection* connection) override { delete connection; }
  HttpRequest* request_open(HttpConnection* connection, const std::string& verb, const std::string& path, bool secure,
                            bool bypass_cache, int* error) override;
  void request_close(HttpRequest* request) override { delete request; }
  bool add_header(HttpRequest* request, const std::string& header) override;
  void set_limits(HttpRequest* request, const HttpLimits& limits) override;
  int send(HttpRequest* request, const char* body, size_t length) override;
  std::string failure_detail(const HttpRequest* request) override;
  int status(const HttpRequest* request) override;
  uint32_t secure_failure(const HttpRequest* request) override;
  size_t available(const HttpRequest* request) override;
  long read(HttpRequest* request, char* buffer, size_t size) override;
};

HttpSession* CurlClient::session_open(const std::string& agent, int access_type, const std::string& proxy,
                                      const std::string& bypass, int* error) {
  if (!global_ready()) {
    if (error) *error = int(HttpError::kHttpErrInternal);
    return nullptr;
  }
  // The access type comes over as its number.
  const HttpAccess access = HttpAccess(access_type);
  if (access != HttpAccess::kHttpAccessDefault && access != HttpAccess::kHttpAccessNoProxy &&
      access != HttpAccess::kHttpAccessNamedProxy) {
    if (error) *error = int(HttpError::kHttpErrInvalidOption);
    return nullptr;
  }
  if (access == HttpAccess::kHttpAccessNamedProxy && split_list(proxy).empty()) {
    if (error) *error = int(HttpError::kHttpErrInvalidOption);
    return nullptr;
  }
  auto* s = new HttpSession;
  s->agent = agent;
  s->access_type = access;
  s->proxy = proxy;
  s->bypass = split_list(bypass);
  if (error) *error = 0;
  return s;
}

HttpConnection* CurlClient::connect(HttpSession* session, const std::string& host, int port, int* error) {
  int e = 0;
  if (!session)
    e = int(HttpError::kHttpErrIncorrectHandleType);
  else if (!plain_host(host) || port <= 0 || port > 65535)
    e = int(HttpError::kHttpErrInvalidUrl);
  CURL* easy = e ? nullptr : curl_easy_init();
  if (!e && !easy) e = int(HttpError::kHttpErrOutOfHandles);
  if (error) *error = e;
  if (e) return nullptr;
  auto* c = new HttpConnection;
  c->session = session;
  c->host = cp1252_to_utf8(host);
  c->port = port;
  c->easy.reset(easy);
  return c;
}

HttpRequest* CurlClient::request_open(HttpConnection* connection, const std::string& verb, const std::string& path,
                                      bool secure, bool bypass_cache, int* error) {
  if (!connection || verb.empty()) {
    if (error)
      *error = connection ? int(HttpError::kHttpErrInvalidOption) : int(HttpError::kHttpErrIncorrectHandleType);
    return nullptr;
  }
  for (char c : verb)
    if (!std::isupper(static_cast<unsigned char>(c))) {
      if (error) *error = int(HttpError::kHttpErrInvalidOption);
      return nullptr;
    }
  auto* r = new HttpRequest;
  r->connection = connection;
  r->verb = verb;
  r->secure = secure;
  r->url = std::string(secure ? "https://" : "http://") + connection->host + ":" + std::to_string(connection->port) +
           encode_path(path);
  if (bypass_cache) {
    r->headers.push_back("Pragma: no-cache");
    r->headers.push_back("Cache-Control: no-cache");
  }
  if (error) *error = 0;
  return r;
}

bool CurlClient::add_header(HttpRequest* request, const std::string& header) {
  size_t colon = header.find(':');
  // A colon in first place would mean an empty name.
  if (!request || colon == 0 || colon == std::string::npos) return false;
  // A line break inside the text would start another header on the wire.
  for (char c : header)
    if (c == '\r' || c == '\n') return false;
  std::string name = header.substr(0, colon);
  // The first header of a name wins, whatever its case: after "Accept: a", adding "accept: b"
  // changes nothing and still returns true.
  for (const std::string& h : request->headers)
    if (ascii_equal_nocase(h.substr(0, h.find(':')), name)) return true;
  request->headers.push_back(header);
  return true;
}

int CurlClient::send(HttpRequest* request, const char* body, size_t length) {
  if (!request) return int(HttpError::kHttpErrIncorrectHandleType);
  if (request->received) return int(HttpError::kHttpErrIncorrectHandleState);
  HttpConnection* c = request->connection;
  CURL* easy = c->easy.get();
  request->clear_body();
  request->detail.clear();

  curl_slist* list = nullptr;
  for (const std::string& h : request->headers) list = curl_slist_append(list, h.c_str());
  // Large bodies go at once, as the server expects, without waiting for a go-ahead.
  list = curl_slist_append(list, "Expect:");
  std::unique_ptr<curl_slist, ListFree> headers(list);

  std::string proxy_storage;
  const char* proxy = proxy_for(c->session, c->host, request->secure, proxy_storage);
  std::string url = request->url;
  std::string verb = request->verb;
  bool with_body = !(verb == "GET" && length == 0) && verb != "HEAD";
  const long started = long(std::time(nullptr));
  CURLcode code = CURLE_OK;
  long status = 0;
  for (int hop = 0;; ++hop) {
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one by one, so that each new address is checked first.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, c->session->agent.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirect may lead from plain HTTP to TLS, so the site's authorities join every request.
    const std::string& bundle = platform::http_ca_bundle();
    if (!bundle.empty()) {
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, with_ca_bundle);
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &bundle);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L);
    const HttpLimits& lim = request->limits;
    if (lim.min_bytes_per_second > 0 && lim.rate_window_seconds > 0) {
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, lim.min_bytes_per_second);
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, lim.rate_window_seconds);
    }
    if (lim.total_seconds > 0) {
      long left = lim.total_seconds - (long(std::time(nullptr)) - started);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT, left > 0 ? left : 1L);
    }
    if (proxy) {
      curl_easy_setopt(easy, CURLOPT_PROXY, proxy);
      // A named proxy is bypassed only by the session's own list, never by the environment's.
      curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
    if (!with_body && verb == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (!with_body) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, length ? body : "");
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(length));
      if (verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    code = curl_easy_perform(easy);
    status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (code != CURLE_OK || !is_redirect(status) ||
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
      break;
    std::string host;
    long port = 0;
    std::string next = location;
    bool secure_next = ascii_begins_nocase(next, "https://");
    if (!host_of(location, &host, &port) || !ascii_equal_nocase(host, c->host) || port != c->port ||
        (request->secure && !secure_next)) {
      request->detail =
          "redirect to " + (host.empty() ? next : host + (port == c->port ? "" : ":" + std::to_string(port))) + " refused";
      code = CURLE_TOO_MANY_REDIRECTS;  // reported as a failed redirect
      status = 0;
      break;
    }
    if (hop >= 10) {
      code = CURLE_TOO_MANY_REDIRECTS;
      break;
    }
    // As browsers do: 303, and 301/302 after a POST, go on as GET without the body.
    if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
      verb = "GET";
      with_body = false;
    }
    url = next;
    request->clear_body();
  }
  headers.reset();
  request->status = int(status);
  request->received = true;
  if (code != CURLE_OK) {
    request->secure_failure = secure_reason(easy, code);
    if (request->too_large) {
      request->detail = "answer larger than " + std::to_string(request->limits.max_body_bytes) + " bytes";
      request->clear_body();
      return int(HttpError::kHttpErrAnswerTooLarge);
    }
    if (code == CURLE_OPERATION_TIMEDOUT && request->detail.empty()) {
      const HttpLimits& lim = request->limits;
      long elapsed = long(std::time(nullptr)) - started;
      if (lim.total_seconds > 0 && elapsed >= lim.total_seconds)
        request->detail = "no whole answer within " + std::to_string(lim.total_seconds) + " s";
      else if (lim.min_bytes_per_second > 0)
        request->detail = "slower than " + std::to_string(lim.min_bytes_per_second) + " bytes/s over " +
                          std::to_string(lim.rate_window_seconds) + " s";
    }
    request->clear_body();
    return error_of(code);
  }
  if (request->spool) std::rewind(request->spool);
  return 0;
}

void CurlClient::set_limits(HttpRequest* request, const HttpLimits& limits) {
  if (request) request->limits = limits;
}

std::string CurlClient::failure_detail(const HttpRequest* request) { return request ? request->detail : std::string(); }

int CurlClient::status(const HttpRequest* request) { return request ? request->status : 0; }

uint32_t CurlClient::secure_failure(const HttpRequest* request) { return request ? request->secure_failure : 0; }

size_t CurlClient::available(const HttpRequest* request) {
  if (!request) return 0;
  // What is left in memory plus what is left in the file; the sum is 64 bits wide and is capped
  // where size_t is narrower.
  uint64_t left = (request->body.size() - request->read_offset) + (request->spooled - request->spool_read);
  return left > SIZE_MAX ? SIZE_MAX : size_t(left);
}

long CurlClient::read(HttpRequest* request, char* buffer, size_t size) {
  if (!request || !request->received || !buffer) return -1;
  size_t n = request->body.size() - request->read_offset;
  if (n > size) n = size;
  request->body.copy(buffer, n, request->read_offset);
  request->read_offset += n;
  // One call can cross from memory into the file: with 50 bytes left in memory and room for 120,
  // up to 70 more come from the file.
  if (n < size && request->spool && request->spool_read < request->spooled) {
    size_t m = std::fread(buffer + n, 1, size - n, request->spool);
    request->spool_read += m;
    n += m;
  }
  return long(n);
}

}  // namespace platform::curl

// The module's one object, for the process: it keeps nothing of a run.
extern "C" platform::HttpClient* bm_http_client() {
  static platform::curl::CurlClient client;
  return &client;
}
