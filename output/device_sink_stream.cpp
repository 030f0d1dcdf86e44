// The sinks of a byte stream (a file, a device or socket://) and of an XML file, which is a
// byte stream with a head and a tail.
#include "app/log.h"
#include "app/logical_dirs.h"
#include "output/print_device_internal.h"
#include "platform/serial.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace output {

namespace {

class StreamSink : public DeviceSink {
 public:
  explicit StreamSink(std::unique_ptr<platform::ByteStream> stream = nullptr) : stream_(std::move(stream)) {}

  bool open(PrintDevice& d) override {
    // A serial port named as the stream gets its settings before the stream opens it.
    if (device_port_is_com(d.printer.port) && !d.printer.driver.empty()) {
      int h = device_open_configured_port(d.printer);
      if (h < 0) return false;
      platform::serial_close(h);
    }
    return open_stream(
        d, (d.printer.flags & kPrOverwrite) ? platform::StreamMode::Overwrite : platform::StreamMode::Append);
  }

  bool write(PrintDevice&, std::string_view bytes) override {
    return !stream_ || stream_->write(bytes.data(), bytes.size());
  }

  bool drop() override {
    bool ok = true;
    if (stream_) {
      ok = stream_->close();
      stream_.reset();
      if (reserve_taken_) vfh_reserve();
      reserve_taken_ = false;
    }
    return ok;
  }

 protected:
  // The stream opens on one of the file layer's reserve descriptors, given back at the drop.
  bool open_stream(PrintDevice& d, platform::StreamMode mode) {
    vfh_release();
    std::string error;
    std::string target = device_stream_target(d.printer.port);
    stream_ = platform::bytestream_open(target, mode, &error, 5000, device_wait_ms());
    if (!stream_) {
      log_message("Can't open port: " + error);
      vfh_reserve();
      return false;
    }
    reserve_taken_ = true;
    return true;
  }

  std::unique_ptr<platform::ByteStream> stream_;
  bool reserve_taken_ = false;
};

// The XML file: a new file every open, whose root element is named after the source.
class XmlSink : public StreamSink {
 public:
  bool open(PrintDevice& d) override {
    if (!open_stream(d, platform::StreamMode::Overwrite)) return false;
    root_ = path_base_name(path_file_part(d.source_name));
    std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<" + root_ + ">\n";
    stream_->write(head.data(), head.size());
    return true;
  }

  void close(PrintDevice&) override {
    if (!stream_) return;
    std::string tail = "\n</" + root_ + ">";
    stream_->write(tail.data(), tail.size());
  }

 private:
  std::string root_;
};

}  // namespace

std::string device_stream_target(const std::string& port) {
  if (platform::bytestream_is_socket(port)) return port;
  std::string serial = platform::serial_device_path(port);
  if (!serial.empty()) return serial;
  return path_resolve(port);
}

std::unique_ptr<DeviceSink> make_stream_sink(std::unique_ptr<platform::ByteStream> stream) {
  return std::make_unique<StreamSink>(std::move(stream));
}

std::unique_ptr<DeviceSink> make_xml_sink() { return std::make_unique<XmlSink>(); }

}  // namespace output
