// The automation objects of the office application mapped onto soffice's command line:
//   Visible = 1              starts the office application (its start centre) and waits
//                            until its process is there, or the start was handed on to
//                            an application that already runs;
//   Documents.Open, Workbooks.Open
//                            "soffice --norestore -o <path>" opens the file for editing;
//   Documents.Add, Workbooks.Add
//                            a blank document held by us until it is saved;
//   SaveAs <path>            a headless conversion in a private profile writes the
//                            document in the format of the path's extension, which is
//                            then opened for the user as above;
//   Dialogs.Item(n).Show     there is no dialog to show from the command line: it answers
//                            as not accepted (32-bit 0).
#include "office/soffice_app.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "office/process_list.h"
#include "platform/events.h"
#include "platform/process.h"
#include "platform/system.h"

namespace office {

namespace fs = std::filesystem;

namespace {
constexpr int kStartWaitMs = 20000;     // until the office process is there, or the start handed on
constexpr int kConvertWaitMs = 120000;  // a headless conversion

std::string on_path(const std::string& name) { return platform::process_find_program(name); }

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when an office application process descends from this program.
bool application_of_ours() {
  for (int id : office_list_processes(kOfficeProcessName))
    if (office_process_descends(id, getpid())) return true;
  return false;
}

// Waits for a started program with the windows kept alive; true when it ended in time.
bool wait_for(int pid, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (platform::process_wait(pid, 20)) return true;
    platform::ev_pump_one();
  }
  return false;
}

// A path as one file argument: never taken for an option.
std::string file_argument(const std::string& path) { return path.empty() || path[0] == '/' ? path : "./" + path; }

std::string file_url(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += char(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

struct Session {
  std::string program;
  bool writer = true;
  bool visible = false;
};

// An object whose members are a table of names, kinds and handlers.
class MemberObject : public AutoObject {
 public:
  using Handler = std::function<int32_t(const std::vector<AutoValue>&, AutoValue*)>;
  struct Member {
    std::string name;
    AutoKind kinds;
    size_t argc;
    Handler handler;
  };

  int32_t GetIDsOfNames(const std::string& name, int32_t* dispid) override {
    for (size_t i = 0; i < members_.size(); ++i) {
      if (lower(members_[i].name) == lower(name)) {
        *dispid = int32_t(i + 1);
        return kAutoOk;
      }
    }
    return kAutoUnknownName;
  }

  int32_t Invoke(int32_t dispid, AutoKind kind, const std::vector<AutoValue>& args, const std::vector<int32_t>& named,
                 AutoValue* result) override {
    if (dispid < 1 || size_t(dispid) > members_.size()) return kAutoMemberNotFound;
    const Member& m = members_[size_t(dispid - 1)];
    if (!has_any_flag(m.kinds, kind)) return kAutoMemberNotFound;
    if (has_flags(kind, AutoKind::kAutoPropertyPut) && (named.size() != 1 || named[0] != kDispIdPropertyPut))
      return kAutoBadParamCount;
    if (args.size() != m.argc) return kAutoBadParamCount;
    AutoValue ignored;
    return m.handler(args, result ? result : &ignored);
  }

 protected:
  void add(std::string name, AutoKind kinds, size_t argc, Handler h) {
    members_.push_back({std::move(name), kinds, argc, std::move(h)});
  }

 private:
  std::vector<Member> members_;
};

int32_t string_argument(const std::vector<AutoValue>& args, std::string* out) {
  if (args[0].type != AutoType::kAutoString) return kAutoTypeMismatch;
  *out = args[0].text;
  return out->empty() ? kAutoException : kAutoOk;
}

// Starts the office with the document open for editing, in one call: a second call soon
// after the start is accepted by an office that is still setting itself up, and lost. An
// office that runs already is handed the document by the launcher, which then ends.
int32_t open_for_user(const Session& s, const std::string& path) {
  int pid = 0;
  if (!platform::process_start({s.program, "--norestore", "-o", file_argument(path)}, platform::ShowMode::kShowNormal,
                               &pid))
    return kAutoException;
  for (int waited = 0; waited < kStartWaitMs; waited += 20) {
    if (platform::process_wait(pid, 20) || application_of_ours()) break;
    platform::ev_pump_one();
  }
  return kAutoOk;
}

// Writes source (a blank document when empty) at target in the format of target's
// extension; the file appears at target only when it was written completely.
int32_t convert(const Session& s, const std::string& source, const std::string& target) {
  std::string ext = lower(fs::path(target).extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  if (ext.empty()) ext = s.writer ? "docx" : "xlsx";
  std::string base = (fs::temp_directory_path() / "broffactivity-XXXXXX").string();
  std::vector<char> templ(base.begin(), base.end());
  templ.push_back('\0');
  if (!mkdtemp(templ.data())) return kAutoException;
  fs::path tmp(templ.data());
  std::error_code ec;
  fs::create_directories(tmp / "in", ec);
  fs::create_directories(tmp / "out", ec);
  fs::path input;
  if (source.empty()) {
    input = tmp / "in" / (s.writer ? "document.txt" : "document.csv");
    FILE* f = std::fopen(input.c_str(), "wb");
    if (f) std::fclose(f);
  } else {
    input = tmp / "in" / ("document" + fs::path(source).extension().string());
    fs::copy_file(source, input, ec);
  }
  fs::path output = tmp / "out" / ("document." + ext);
  int32_t hr = kAutoException;
  int pid = 0;
  std::vector<std::string> argv = {s.program,
                                   "--headless",
                                   "--norestore",
                                   "--nologo",
                                   "-env:UserInstallation=" + file_url((tmp / "profile").string()),
                                   "--convert-to",
                                   ext,
                                   "--outdir",
                                   (tmp / "out").string(),
                                   input.string()};
  bool started = !ec && platform::process_start(argv, platform::ShowMode::kShowHidden, &pid);
  bool ended = started && wait_for(pid, kConvertWaitMs);
  if (started && !ended) {
    // A conversion that hangs is ended; our own child, not yet reaped, so its id is still its.
    kill(pid, SIGKILL);
    platform::process_wait(pid, 1000);
  }
  if (ended && fs::is_regular_file(output, ec)) {
    // Beside the target first, then renamed over it: a reader never sees half a file.
    fs::path part = fs::path(target).parent_path() / ("." + fs::path(target).filename().string() + ".part");
    fs::copy_file(output, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, target, ec);
    hr = ec ? kAutoException : kAutoOk;
    if (ec) fs::remove(part, ec);
  }
  fs::remove_all(tmp, ec);
  return hr;
}

class DocumentObject : public MemberObject {
 public:
  DocumentObject(std::shared_ptr<Session> s, std::string path, bool workbook)
      : session_(std::move(s)), path_(std::move(path)) {
    add("SaveAs", AutoKind::kAutoMethod, 1, [this](const std::vector<AutoValue>& a, AutoValue*) {
      std::string target;
      if (int32_t hr = string_argument(a, &target); hr != kAutoOk) return hr;
      int32_t hr = convert(*session_, path_, target);
      if (hr != kAutoOk) return hr;
      path_ = target;
      return open_for_user(*session_, path_);
    });
    if (workbook) {
      add("WorkSheets", AutoKind::kAutoPropertyGet, 0, [](const std::vector<AutoValue>&, AutoValue* r) {
        *r = AutoValue::Object(std::make_shared<MemberObject>());
        return kAutoOk;
      });
    }
  }

 private:
  std::shared_ptr<Session> session_;
  std::string path_;  // empty while the document was never saved
};

// Documents (Word) and Workbooks (Excel).
class CollectionObject : public MemberObject {
 public:
  using Active = std::function<void(std::shared_ptr<AutoObject>)>;
  CollectionObject(std::shared_ptr<Session> s, bool workbooks, Active active) {
    add("Add", AutoKind::kAutoMethod, 0, [s, workbooks, active](const std::vector<AutoValue>&, AutoValue* r) {
      auto doc = std::make_shared<DocumentObject>(s, "", workbooks);
      active(doc);
      *r = AutoValue::Object(doc);
      return kAutoOk;
    });
    add("Open", AutoKind::kAutoMethod, 1, [s, workbooks, active](const std::vector<AutoValue>& a, AutoValue* r) {
      std::string path;
      if (int32_t hr = string_argument(a, &path); hr != kAutoOk) return hr;
      std::error_code ec;
      if (!fs::is_regular_file(path, ec)) return kAutoException;
      if (int32_t hr = open_for_user(*s, path); hr != kAutoOk) return hr;
      auto doc = std::make_shared<DocumentObject>(s, path, workbooks);
      active(doc);
      *r = AutoValue::Object(doc);
      return kAutoOk;
    });
  }
};

class ApplicationObject : public MemberObject {
 public:
  explicit ApplicationObject(std::shared_ptr<Session> s) : session_(std::move(s)) {
    add("Visible", AutoKind::kAutoPropertyPut | AutoKind::kAutoPropertyGet, 1,
        [this](const std::vector<AutoValue>& a, AutoValue*) {
          session_->visible =
              (a[0].type == AutoType::kAutoI4 && a[0].i4 != 0) || (a[0].type == AutoType::kAutoI2 && a[0].i2 != 0);
          return kAutoOk;
        });
    auto active = [this](std::shared_ptr<AutoObject> doc) { active_ = std::move(doc); };
    if (session_->writer) {
      add("Dialogs", AutoKind::kAutoPropertyGet, 0, [](const std::vector<AutoValue>&, AutoValue* r) {
        auto dialogs = std::make_shared<DialogsObject>();
        *r = AutoValue::Object(dialogs);
        return kAutoOk;
      });
      add("Documents", AutoKind::kAutoPropertyGet, 0, [this, active](const std::vector<AutoValue>&, AutoValue* r) {
        *r = AutoValue::Object(std::make_shared<CollectionObject>(session_, false, active));
        return kAutoOk;
      });
      add("ActiveDocument", AutoKind::kAutoPropertyGet, 0, [this](const std::vector<AutoValue>&, AutoValue* r) {
        if (!active_) return kAutoException;  // no document open
        *r = AutoValue::Object(active_);
        return kAutoOk;
      });
    } else {
      add("Workbooks", AutoKind::kAutoPropertyGet, 0, [this, active](const std::vector<AutoValue>&, AutoValue* r) {
        *r = AutoValue::Object(std::make_shared<CollectionObject>(session_, true, active));
        return kAutoOk;
      });
    }
  }

 private:
  class DialogObject : public MemberObject {
   public:
    DialogObject() {
      add("Show", AutoKind::kAutoMethod, 0, [](const std::vector<AutoValue>&, AutoValue* r) {
        *r = AutoValue::I4(0);
        return kAutoOk;
      });
    }
  };
  class DialogsObject : public MemberObject {
   public:
    DialogsObject() {
      add("Item", AutoKind::kAutoMethod | AutoKind::kAutoPropertyGet, 1,
          [](const std::vector<AutoValue>&, AutoValue* r) {
            *r = AutoValue::Object(std::make_shared<DialogObject>());
            return kAutoOk;
          });
    }
  };

  std::shared_ptr<Session> session_;
  std::shared_ptr<AutoObject> active_;
};
}  // namespace

std::string soffice_program() {
  const char* setting = std::getenv("BM_SOFFICE");
  if (setting && *setting) return on_path(setting);
  return on_path("soffice");
}

std::shared_ptr<AutoObject> soffice_create_application(const std::string& prog_id, bool* found) {
  std::string id = lower(prog_id);
  *found = id == "word.application" || id == "excel.application";
  if (!*found) return nullptr;
  auto s = std::make_shared<Session>();
  s->program = soffice_program();
  s->writer = id == "word.application";
  if (s->program.empty()) return nullptr;
  return std::make_shared<ApplicationObject>(s);
}

}  // namespace office
