// The serial ports present, from the kernel's list of terminals in sysfs.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/serial.h"

namespace platform {
namespace {

// "ttyUSB10" sorts after "ttyUSB9": the name's letters, then its number.
bool natural_less(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t d = s.size();
    while (d > 0 && std::isdigit(static_cast<unsigned char>(s[d - 1]))) --d;
    long n = d < s.size() ? std::stol(s.substr(d, 9)) : -1;
    return std::make_pair(s.substr(0, d), n);
  };
  return split(a) < split(b);
}

bool uart_found(const std::string& entry) {
  std::ifstream type(entry + "/type");
  int t = 0;
  return type >> t && t != 0;  // 0 is PORT_UNKNOWN: the kernel reserved the name only
}

}  // namespace

std::vector<SerialPortInfo> serial_ports(const std::string& sys_class_tty, const std::string& dev) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(sys_class_tty.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name.rfind("tty", 0) != 0) continue;
      std::string entry = sys_class_tty + "/" + name;
      // Virtual consoles and pseudo-terminals have no device behind them.
      if (access((entry + "/device").c_str(), F_OK) != 0) continue;
      bool builtin = name.rfind("ttyS", 0) == 0 && name.size() > 4 &&
                     std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isdigit((unsigned char)c); });
      if (builtin && !uart_found(entry)) continue;
      if (access((dev + "/" + name).c_str(), F_OK) != 0) continue;
      names.push_back(name);
    }
    closedir(dir);
  }
  // The built-in ports first, as COM1, COM2, ...
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    bool sa = a.rfind("ttyS", 0) == 0, sb = b.rfind("ttyS", 0) == 0;
    if (sa != sb) return sa;
    return natural_less(a, b);
  });
  std::vector<SerialPortInfo> out;
  for (const std::string& name : names) {
    SerialPortInfo p;
    p.path = dev + "/" + name;
    bool builtin = name.rfind("ttyS", 0) == 0 && name.size() > 4 && name.size() <= 7;
    if (builtin && dev == "/dev") {
      p.name = "COM" + std::to_string(std::stoi(name.substr(4)) + 1);
    } else {
      p.name = "COM:" + p.path;
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace platform
