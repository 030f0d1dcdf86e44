// HTTP channels named by handles: create, open, connect, send a request or open a URL, read
// the response in blocks, close. Every failing step writes "<step> : Error <n>." to the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace net {

constexpr uint32_t kHttpChannelTag = 0xAADA;

// Result codes of the channel operations; other values are error numbers of the HTTP layer
// (or 1 when it gave none), or an HTTP status other than 200.
enum class HttpCode {
  kHttpOk = 0,
  kHttpNoChannel = 2601,  // the handle names no channel
  kHttpNotOpened = 2602,  // the root handle could not be opened
  kHttpNotClosed = 2603,  // the root handle could not be closed
};

// Access types of vhttp_create.
constexpr int kHttpAccessDefault = 0;
constexpr int kHttpAccessNamedProxy = 3;

// Which handle vhttp_readfile reads from.
constexpr int kHttpReadRequest = 1;

struct HttpChannel {
  uint32_t tag = 0;
  int handle = 0;
  std::string agent;         // at most 255 characters
  std::string proxy;         // at most 255 characters
  std::string proxy_bypass;  // at most 255 characters
  long owner_window = 0;     // stored only
  // The handles of the HTTP layer; they close in the reverse order, the request first.
  platform::HttpSessionPtr root;
  bool secure = false;
  int access_type = kHttpAccessDefault;
  int open_flags = 0;
  int last_error = 0;
  platform::HttpConnectionPtr connection;
  platform::HttpRequestPtr request;
  bool end_flag = false;
  long last_count = 0;
};

int vhttp_create(long owner_window, std::string_view agent, int access_type, int open_flags, std::string_view proxy,
                 std::string_view proxy_bypass);
int vhttp_open(int handle);
int vhttp_connect(int handle, std::string_view site);
int vhttp_sendrequest(int handle, std::string_view verb, std::string_view object_path, const char* body,
                      size_t body_length);
int vhttp_openURL(int handle, std::string_view site, std::string_view object_path);
// Reads up to size - 1 bytes of the response into buffer and ends them with a zero byte:
// the count, 0 at the end (the end flag is set), -1 on error.
long vhttp_readfile(int handle, char* buffer, size_t size, int which = kHttpReadRequest);
int vhttp_eof(int handle);
int vhttp_lasterror(int handle);
long vhttp_lastcount(int handle);
void vhttp_closerequest(int handle);
int vhttp_close(int handle);
int vhttp_destroy(int handle);
// Closes and frees every channel (the context release does this too).
void vhttp_closeall();
// Channels now registered (for checks and tests).
int vhttp_count();

// The host and port a site text names: what follows "://" (or the whole text), the port after
// the last ":" of that, else 443 for "https://" and 80 otherwise.
struct HttpSite {
  std::string host;
  int port = 80;
  bool secure = false;
};
HttpSite vhttp_parse_site(std::string_view site);

// The process-wide proxy settings every new channel is given (the installation properties
// set them at each job start); empty texts for no proxy.
void vhttp_set_proxy(std::string_view proxy, std::string_view proxy_bypass);
const std::string& vhttp_proxy();
const std::string& vhttp_proxy_bypass();

// The limits every request keeps, from the installation settings: the size of an answer, the
// lowest transfer rate over a window, and the time of the whole request.
platform::HttpLimits request_limits();

}  // namespace net
