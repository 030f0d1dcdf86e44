// Byte-stream ports: files, device files such as /dev/usb/lp0, and raw TCP printers.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

enum class StreamMode { Append, Overwrite };

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Writes everything; false when not all bytes went out.
  virtual bool write(const void* data, size_t count) = 0;
  bool put(char c) { return write(&c, 1); }
  bool puts(const std::string& s) { return write(s.data(), s.size()); }
  // Sends what is buffered and closes; false when something was lost.
  virtual bool close() = 0;
};

// True for "socket://host[:port]" (any case).
bool bytestream_is_socket(const std::string& target);
// Splits "socket://host:port" ("socket://[::1]:9100" for IPv6); port 9100 when none is
// given. False when the text is no valid socket target.
bool bytestream_parse_socket(const std::string& target, std::string* host, int* port);

// Opens a socket target (connecting within timeout_ms), or a file or device by its path
// (already resolved from its logical form). A file is created when missing; a device is
// written as it is. A file or device is held with an exclusive lock until the stream is
// closed, so that the output of two jobs never interleaves; another holder is waited for at
// most lock_wait_ms. Null when it cannot be opened; *error (when given) says why.
std::unique_ptr<ByteStream> bytestream_open(const std::string& target, StreamMode mode, std::string* error = nullptr,
                                            int timeout_ms = 5000, int lock_wait_ms = 60000);

}  // namespace platform
