// HTTP channels: the registry in the context, the steps of a request and their log lines.
#include "net/http_client.h"

#include <string>

#include "app/context.h"
#include "app/handle_registry.h"
#include "app/install_settings.h"
#include "app/log.h"
#include "app/text.h"
#include "platform/files.h"
#include "platform/http.h"

using namespace core;

namespace net {

namespace {

// Runs HTTP exchanges over channels that live in a registry inside the application context. A
// channel is created, opened to get a session, connected to a site, and then used to send a
// request whose answer is read in blocks. Session, connection and request depend on each other in
// that order, so replacing one first drops those built on it. Failures leave their number in the
// channel as well as in the log, which lets a reading loop test for them afterwards.
struct HttpState : ContextState {
  HandleRegistry<HttpChannel> channels{kHttpChannelTag};
  std::string proxy;
  std::string proxy_bypass;
};

HttpState& http_state() { return app().state<HttpState>(); }

// Tests for the context and its HTTP state before searching, so calls that arrive after a context
// release get null and report a missing channel.
HttpChannel* channel(int handle) {
  if (!app_exists() || !app().has_state<HttpState>()) return nullptr;
  return http_state().channels.find(handle);
}

// "<step> : Error <n>."
int log_step(HttpChannel* ch, std::string_view step, int error) {
  log_message(std::string(step) + " : Error " + std::to_string(error) + ".");
  if (ch) ch->last_error = error;
  return error;
}

// The request was opened on the connection, so it has to go first.
void close_request_handles(HttpChannel* ch) {
  ch->request.reset();
  ch->connection.reset();
}

// Connects the channel to the site; 0 or the error (not logged here).
int connect_site(HttpChannel* ch, std::string_view site) {
  HttpSite s = vhttp_parse_site(site);
  ch->secure = s.secure;
  close_request_handles(ch);
  int error = 0;
  ch->connection = platform::http_connect(ch->root.get(), s.host, s.port, &error);
  // A failure without a number becomes 1, since 0 would read as success to the callers.
  if (!ch->connection) return error ? error : 1;
  return 0;
}

// Texts of the secure-failure reasons, logged as the connection reports them.
const char* secure_failure_text(platform::HttpSecureFlag flag) {
  switch (flag) {
    case platform::HttpSecureFlag::kSecureRevocationFailed:
      return "Certification revocation checking has been enabled, but the revocation check failed.";
    case platform::HttpSecureFlag::kSecureInvalidCert:
      return "SSL certificate is invalid.";
    case platform::HttpSecureFlag::kSecureCertRevoked:
      return "SSL certificate was revoked.";
    case platform::HttpSecureFlag::kSecureInvalidCa:
      return "The function is unfamiliar with the Certificate Authority that generated the server's certificate.";
    case platform::HttpSecureFlag::kSecureCertCnInvalid:
      return "SSL certificate common name (host name field) is incorrect";
    case platform::HttpSecureFlag::kSecureCertDateInvalid:
      return "SSL certificate date that was received from the server is bad. The certificate is expired.";
    case platform::HttpSecureFlag::kSecureChannelError:
      return "The application experienced an internal error loading the SSL libraries.";
    default:
      return nullptr;
  }
}

// The site's certificate authorities of the installation settings, for the secure requests
// of a new session. One that cannot be read is logged; its requests then fail their check.
void take_ca_bundle() {
  std::string bundle = install_setting("CABundle");
  if (!bundle.empty() && !platform::file_access(bundle, platform::kAccessRead))
    log_message("CABundle: the certificate authorities in " + bundle + " cannot be read");
  // The path is handed on even when the file was found unreadable, so secure requests fail their
  // check and do not quietly run with other authorities.
  platform::http_set_ca_bundle(bundle);
}

}  // namespace

HttpSite vhttp_parse_site(std::string_view site) {
  HttpSite s;
  s.secure = txt_begins_nocase(site, "https://");
  s.port = s.secure ? 443 : 80;
  size_t scheme = site.find("://");
  std::string_view host = scheme == std::string_view::npos ? site : site.substr(scheme + 3);
  size_t colon = host.rfind(':');
  if (colon != std::string_view::npos) {
    // The mask keeps the port within 0 to 65535; a text of 65616 ends up as 80.
    s.port = int(txt_to_long(host.substr(colon + 1)) & 0xFFFF);
    host = host.substr(0, colon);
  }
  s.host = std::string(host);
  return s;
}

// Only stores the settings, with long texts cut to 255 characters; no network object exists until
// vhttp_open. Returns 0 when the registry takes no further channel.
int vhttp_create(long owner_window, std::string_view agent, int access_type, int open_flags, std::string_view proxy,
                 std::string_view proxy_bypass) {
  auto ch = std::make_unique<HttpChannel>();
  ch->agent = txt_copy(agent, 255);
  ch->access_type = access_type;
  ch->open_flags = open_flags;
  ch->proxy = txt_copy(proxy, 255);
  ch->proxy_bypass = txt_copy(proxy_bypass, 255);
  ch->owner_window = owner_window;
  // The registry owns the channel after the move, so the handle is written through this pointer,
  // and only when the add succeeded.
  HttpChannel* raw = ch.get();
  int handle = http_state().channels.add(std::move(ch));
  if (handle) raw->handle = handle;
  return handle;
}

int vhttp_open(int handle) {
  HttpChannel* ch = channel(handle);
  if (!ch) return int(HttpCode::kHttpNoChannel);
  // A request and connection of the old session go with it, never left pointing at it.
  ch->request.reset();
  ch->connection.reset();
  ch->root.reset();
  take_ca_bundle();
  int error = 0;
  ch->root = platform::http_session_open(ch->agent, ch->access_type, ch->proxy, ch->proxy_bypass, &error);
  if (!ch->root) {
    log_step(ch, "vhttp_open", error ? error : 1);
    return int(HttpCode::kHttpNotOpened);
  }
  ch->last_error = 0;
  return int(HttpCode::kHttpOk);
}

int vhttp_connect(int handle, std::string_view site) {
  HttpChannel* ch = channel(handle);
  if (!ch) return int(HttpCode::kHttpNoChannel);
  int error = connect_site(ch, site);
  if (error) return log_step(ch, "vhttp_connect", error);
  ch->last_error = 0;
  return int(HttpCode::kHttpOk);
}

// The limits every request keeps (installation settings): the size of an answer, the lowest
// transfer rate over a window, and the time of the whole request.
platform::HttpLimits request_limits() {
  platform::HttpLimits l;
  // The default, 256 shifted left by 20, is 268435456 bytes, or 256 MiB.
  l.max_body_bytes = uint64_t(install_setting_number("MaxAnswerBytes", int64_t(256) << 20, 1));
  l.min_bytes_per_second = long(install_setting_number("MinTransferRate", 1024, 1));
  l.rate_window_seconds = long(install_setting_number("TransferRateSeconds", 30, 1));
  l.total_seconds = long(install_setting_number("RequestTimeLimit", 600, 1));
  return l;
}

// The request failed: the detail of the HTTP layer (a refused redirect, a limit), when there
// is one, gets a line of its own, then the step's line.
int log_send_failure(HttpChannel* ch, const char* step, int error) {
  std::string detail = platform::http_request_failure_detail(ch->request.get());
  if (!detail.empty()) log_message(std::string(step) + ": " + detail);
  return log_step(ch, step, error);
}

int vhttp_sendrequest(int handle, std::string_view verb, std::string_view object_path, const char* body,
                      size_t body_length) {
  HttpChannel* ch = channel(handle);
  if (!ch) return int(HttpCode::kHttpNoChannel);
  ch->request.reset();
  int error = 0;
  ch->request = platform::http_request_open(ch->connection.get(), std::string(verb), std::string(object_path),
                                            ch->secure, true, &error);
  if (!ch->request) return log_step(ch, "vhttp_sendrequest OpenRequest", error ? error : 1);
  static constexpr std::pair<const char*, const char*> kHeaders[] = {
      {"Accept:*/*", "vhttp_sendrequest AddRequestHeaders Accept"},
      {"Content-Type: application/x-www-form-urlencoded", "vhttp_sendrequest AddRequestHeaders Content-Type"},
      {"connection: Keep-Alive", "vhttp_sendrequest AddRequestHeaders Keep-Alive"},
  };
  for (auto [header, step] : kHeaders)
    if (!platform::http_request_add_header(ch->request.get(), header))
      return log_step(ch, step, int(platform::HttpError::kHttpErrInvalidOption));
  platform::http_request_set_limits(ch->request.get(), request_limits());
  error = platform::http_request_send(ch->request.get(), body, body ? body_length : 0);
  if (error) return log_send_failure(ch, "vhttp_sendrequest SendRequest", error);
  int status = platform::http_request_status(ch->request.get());
  if (status == 200) {
    ch->last_error = 0;
    ch->end_flag = false;
    return int(HttpCode::kHttpOk);
  }
  if (status != 0) return status;
  log_step(ch, "vhttp_sendrequest STATUS", 1);
  return 1;
}

int vhttp_openURL(int handle, std::string_view site, std::string_view object_path) {
  HttpChannel* ch = channel(handle);
  if (!ch) return int(HttpCode::kHttpNoChannel);
  // A connection that cannot be made shows up as a failed send.
  int error = connect_site(ch, site);
  if (error) return log_step(ch, "vhttp_openURL", error);
  ch->request =
      platform::http_request_open(ch->connection.get(), "GET", std::string(object_path), ch->secure, true, &error);
  if (!ch->request) return log_step(ch, "vhttp_openURL", error ? error : 1);
  platform::http_request_set_limits(ch->request.get(), request_limits());
  error = platform::http_request_send(ch->request.get(), nullptr, 0);
  if (error) {
    uint32_t flag = platform::http_request_secure_failure(ch->request.get());
    if (const char* text = secure_failure_text(platform::HttpSecureFlag(flag)))
      log_message(std::string(text) + " : Error " + std::to_string(int32_t(flag)) + ".");
    bool nothing_received = platform::http_request_status(ch->request.get()) == 0;
    return log_send_failure(ch, nothing_received ? "vhttp_openURL" : "vhttp_sendrequest SendRequest", error);
  }
  ch->last_error = 0;
  ch->end_flag = false;
  return int(HttpCode::kHttpOk);
}

long vhttp_readfile(int handle, char* buffer, size_t size, int which) {
  HttpChannel* ch = channel(handle);
  if (!ch || !buffer || size == 0) return -1;
  if (which != kHttpReadRequest || !ch->request) {
    log_step(ch, "vhttp_readfile InternetReadFile", int(platform::HttpError::kHttpErrIncorrectHandleType));
    return -1;
  }
  size_t want = platform::http_request_available(ch->request.get());
  if (want > size - 1) want = size - 1;
  long n = platform::http_request_read(ch->request.get(), buffer, want);
  if (n < 0) {
    buffer[0] = 0;
    log_step(ch, "vhttp_readfile InternetReadFile", int(platform::HttpError::kHttpErrIncorrectHandleState));
    return -1;
  }
  buffer[n] = 0;
  ch->last_count = n;
  if (n == 0) ch->end_flag = true;
  return n;
}

int vhttp_eof(int handle) {
  HttpChannel* ch = channel(handle);
  // An unknown handle counts as ended, so a loop that waits for the end cannot run on forever.
  return ch ? (ch->end_flag ? 1 : 0) : 1;
}

int vhttp_lasterror(int handle) {
  HttpChannel* ch = channel(handle);
  return ch ? ch->last_error : 0;
}

long vhttp_lastcount(int handle) {
  HttpChannel* ch = channel(handle);
  return ch ? ch->last_count : 0;
}

void vhttp_closerequest(int handle) {
  if (HttpChannel* ch = channel(handle)) close_request_handles(ch);
}

int vhttp_close(int handle) {
  HttpChannel* ch = channel(handle);
  if (!ch) return int(HttpCode::kHttpNoChannel);
  // The connection and request go with the root; a root closed before stays closed.
  close_request_handles(ch);
  ch->root.reset();
  return int(HttpCode::kHttpOk);
}

int vhttp_destroy(int handle) {
  HttpChannel* ch = channel(handle);
  if (!ch) return int(HttpCode::kHttpNoChannel);
  int code = vhttp_close(handle);
  http_state().channels.remove(handle);
  return code;
}

void vhttp_closeall() {
  if (app_exists() && app().has_state<HttpState>()) http_state().channels.clear();
}

int vhttp_count() {
  if (!app_exists() || !app().has_state<HttpState>()) return 0;
  return int(http_state().channels.count());
}

// Changes only the stored texts. Existing channels keep the proxy they were created with, and a
// new one gets these values when its caller passes them to vhttp_create.
void vhttp_set_proxy(std::string_view proxy, std::string_view proxy_bypass) {
  HttpState& s = http_state();
  s.proxy = txt_copy(proxy, 255);
  s.proxy_bypass = txt_copy(proxy_bypass, 255);
}

// Refers to the text inside the context state, so the reference must not be held beyond a context
// release.
const std::string& vhttp_proxy() { return http_state().proxy; }
const std::string& vhttp_proxy_bypass() { return http_state().proxy_bypass; }

}  // namespace net
