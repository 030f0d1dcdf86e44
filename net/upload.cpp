// The data upload and the job that comes back: settings, request body, the stored answer and
// its classification.
#include "net/upload.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/install_settings.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "net/http_client.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/secret.h"
#include "platform/system.h"
#include "store/codecs.h"
#include "store/table.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace net {

namespace {

// Sends a data file to a server as a form post and works out what the answer means. The job flows
// from settings and an optional return address to a temporary copy, an encoded body, a post whose
// answer is stored in the temporary folder, and a scan of that answer for a known tag. Transfer
// results and answer classes share one int on the way up and are told apart in the upload step.
// The HTTP channel lives for a single post, while the tables used for settings are left open for
// later calls.
constexpr size_t kBlock = 512;
// Longest tag text collected while scanning an answer. A tag that reaches 255 characters is judged
// by its beginning alone.
constexpr size_t kTagMax = 255;
constexpr size_t kPathMax = 1023;
// Where an installation keeps its own default login and password; without them the
// factory values of the installation settings ("brindlemarch.conf") apply.
constexpr const char* kDefaultsKey = "SOFTWARE\\Brindlemarch\\Upload";

std::string temp_folder() { return ld_get(LogicalDir::kDirDAT) + "_tmp/"; }

// Strips trailing slashes before asking for the folder, but keeps a lone "/" so that the root does
// not turn into an empty name.
bool make_temp_folder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return platform::folder_exists(f) || platform::make_folder(f);
}

// The prefix, then the tick count in hexadecimal, the process id and a part no other run gives.
std::string unique_name(const char* prefix) { return prefix + platform::unique_name_part(); }

// Only the file part of file_name is used, so folders in it have no effect: "out" and "x/b.txt"
// give "out/b.txt".
std::string folder_file(std::string_view folder, std::string_view file_name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path + path_file_part(file_name);
}

TableHandle open_table(const char* name) {
  if (TableHandle t = tb_find(name)) return t;
  if (vfh_exists(name) != 0) return nullptr;
  return tb_open(name);
}

std::string field(TableHandle t, std::string_view name) {
  if (!t || tb_fieldindex(t, name) < 0) return {};
  return txt_trim_right(tb_get(t, name));
}

UploadSettings settings_of(TableHandle t) {
  UploadSettings s;
  s.URLSITE = field(t, "URLSITE");
  s.URLPATH = field(t, "URLPATH");
  s.IMPID = field(t, "IMPID");
  s.COMPANYID = field(t, "COMPANYID");
  s.LOGIN = field(t, "LOGIN");
  s.EMAIL = field(t, "EMAIL");
  s.PARAMETERS = field(t, "PARAMETERS");
  s.TESTPAR = field(t, "TESTPAR");
  std::string stored = field(t, "PASSWORD");
  if (!platform::unprotect(stored, &s.PASSWORD)) {
    log_message("Upload: the stored password cannot be read");
    s.PASSWORD.clear();
  }
  return s;
}

// A value of the installation settings file; empty when the file or the line is missing.
std::string factory_default(std::string_view name) {
  std::string value = txt_copy(install_setting(name), 255);
  std::string plain;
  return platform::unprotect(value, &plain) ? plain : std::string();
}

// The registry value wins. When it is missing, empty or cannot be decoded, the value of the
// installation settings file is used.
std::string installation_default(const char* name) {
  std::string value;
  if (!platform::reg_get(platform::RegRoot::LocalMachine, kDefaultsKey, name, value) || value.empty())
    return factory_default(name);
  std::string plain;
  return platform::unprotect(value, &plain) && !plain.empty() ? plain : factory_default(name);
}

// Values travel form-encoded, so that a "&", "=" or "%" in one cannot split or bend the body.
std::string form_value(std::string_view value) { return url_encode(0, value); }

int upload(const UploadSettings& settings, const std::string& site, const std::string& path, const std::string& folder,
           const std::string& copy, std::string_view data_file, std::string& job_file) {
  std::string answer = unique_name("t_");
  VfhFile fh(copy, "rb");
  if (!fh) {
    log_message("Can't open datafile " + copy);
    return int(TransferCode::kXferServerError);
  }
  std::string data;
  std::string body;
  try {
    long long size = vfh_size(fh);
    if (size > 0) {
      data.resize(size_t(size));
      size_t got = 0;
      while (got < data.size()) {
        size_t want = std::min(data.size() - got, kVfhSharedBuffer);
        if (!vfh_read(fh, want, data.data() + got) || vfh_lastcount(fh) <= 0) break;
        got += size_t(vfh_lastcount(fh));
      }
      data.resize(got);
    }
    fh.close();
    if (data.empty()) return int(TransferCode::kXferNothingToSend);
    body = upload_body(settings, path_file_part(data_file), data);
  } catch (const std::bad_alloc&) {
    fh.close();
    return int(TransferCode::kXferNothingToSend);
  }
  data.clear();
  data.shrink_to_fit();

  int code = upload_post_request(site, path, body, folder, answer);
  // A failed transfer's code goes on as it is; a stored answer's kind goes on as its number.
  if (code == int(TransferCode::kXferOk)) code = int(upload_classify_response(folder, answer));
  if (code == int(ResponseKind::kResponseJob)) {
    job_file = folder_file(folder, answer);
    return int(TransferCode::kXferOk);
  }
  if (code == int(ResponseKind::kResponseNothing)) return int(TransferCode::kXferOk);
  char line[1024];
  std::snprintf(line, sizeof line, "Sorry, unable to execute Host=%s Path=%s Proxy=%s", site.c_str(), path.c_str(),
                vhttp_proxy().c_str());
  log_message(line);
  return code;
}

}  // namespace

int HTTPGetFile(int channel, std::string_view site, const std::string* body, std::string_view object_path,
                std::string_view folder, std::string_view file_name) {
  std::string last_block;
  int code = 0;
  bool status_failure = false;
  if (body) {
    code = vhttp_connect(channel, site);
    if (code) {
      log_message("HTTPGetFile:HTTPConnectPost: " + std::to_string(code));
    } else {
      code = vhttp_sendrequest(channel, "POST", object_path, body->data(), body->size());
      if (code) {
        log_message("HTTPGetFile:vhttp_sendrequest: " + std::to_string(code));
        log_message("HTTPGetFile:iInternet: " + std::to_string(channel));
        log_message("HTTPGetFile:sRemoteFile: " + std::string(object_path));
        log_message("HTTPGetFile:iLen of postdata: " + std::to_string(body->size()));
        vhttp_closerequest(channel);
        status_failure = code >= 100 && code < 1000;
      }
    }
  } else {
    code = vhttp_openURL(channel, site, object_path);
  }

  int result = int(TransferCode::kXferOk);
  if (code == 0) {
    VfhFile out(folder_file(folder, file_name), "wb");
    if (!out) {
      vhttp_closerequest(channel);
      return int(TransferCode::kXferNoResponseFile);
    }
    char buffer[kBlock + 1];
    bool ok = true;
    while (!vhttp_eof(channel) && vhttp_lasterror(channel) == 0) {
      long n = vhttp_readfile(channel, buffer, sizeof buffer, kHttpReadRequest);
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      last_block.assign(buffer, size_t(n));
      if (vfh_write(out, buffer, size_t(n)) != 1) {
        ok = false;
        break;
      }
      pump_one_message();
    }
    if (out->stream && std::fflush(out->stream) != 0) ok = false;
    out.close();
    vhttp_closerequest(channel);
    if (ok) return int(TransferCode::kXferOk);
    code = vhttp_lasterror(channel) ? vhttp_lasterror(channel) : int(TransferCode::kXferFailed);
  }
  result = status_failure ? code : int(TransferCode::kXferFailed);

  log_message("HTTPGetFile: " + std::to_string(code));
  log_message(std::string(site));
  log_message(std::string(object_path));
  log_message(body ? upload_body_for_log(*body) : std::string());
  log_message(last_block);
  log_message(std::to_string(body ? body->size() : 0));
  return result;
}

int upload_post_request(std::string_view site, std::string_view path, const std::string& body, std::string_view folder,
                        std::string_view file_name) {
  const std::string& proxy = vhttp_proxy();
  int channel = vhttp_create(0, "Brindlemarch", proxy.empty() ? kHttpAccessDefault : kHttpAccessNamedProxy, 0, proxy,
                             vhttp_proxy_bypass());
  if (channel == 0) return int(TransferCode::kXferNotRecognised);
  if (vhttp_open(channel) != int(HttpCode::kHttpOk)) {
    vhttp_destroy(channel);
    return int(TransferCode::kXferNotRecognised);
  }
  std::string object_path = path.empty() ? std::string(kDefaultHandlerPath) : txt_copy(path, kPathMax);
  int code = HTTPGetFile(channel, site, &body, object_path, folder, file_name);
  vhttp_close(channel);
  vhttp_destroy(channel);
  return code;
}

ResponseKind upload_classify_response(std::string_view folder, std::string_view file_name) {
  VfhFile fh(folder_file(folder, file_name), "rb");
  if (!fh) return ResponseKind::kResponseUnknown;
  std::string tag;
  bool in_tag = false;
  bool any_byte = false;
  ResponseKind result = ResponseKind::kResponseUnknown;
  for (bool done = false; !done;) {
    char* block = vfh_read(fh, kVfhSharedBuffer);
    long n = block ? vfh_lastcount(fh) : 0;
    if (n <= 0) break;
    any_byte = true;
    for (long i = 0; i < n && !done; ++i) {
      char c = block[i];
      if (!in_tag) {
        if (c != '<') continue;
        in_tag = true;
        tag.assign(1, c);
        continue;
      }
      tag += c;
      if (c != '>' && tag.size() < kTagMax) continue;
      in_tag = false;
      if (tag.rfind(kJobDocumentHead, 0) == 0) {
        result = ResponseKind::kResponseJob;
        done = true;
      } else if (tag.rfind("<No information available>", 0) == 0) {
        result = ResponseKind::kResponseNothing;
        done = true;
      } else if (tag.rfind("<error ", 0) == 0) {
        log_message(tag);
        result = ResponseKind::kResponseError;
        done = true;
      }
    }
  }
  fh.close();
  if (!any_byte) return ResponseKind::kResponseNothing;
  return result;
}

UploadSettings upload_settings(std::string_view user) {
  if (TableHandle users = open_table("users.t")) {
    int id = tb_fieldindex(users, "ID");
    for (TbResult r = tb_first(users); id >= 0 && r == TbResult::kOk; r = tb_next(users)) {
      if (txt_trim_right(tb_get(users, id)) != user) continue;
      if (txt_to_long(field(users, "USE")) != 0) return settings_of(users);
      break;
    }
  }
  TableHandle setup = open_table("tovsetup.t");
  if (setup && tb_first(setup) == TbResult::kOk) return settings_of(setup);
  return {};
}

std::string upload_default_login() { return installation_default("DefaultLogin"); }
std::string upload_default_password() { return installation_default("DefaultPassword"); }

// Builds the form fields in a fixed order. Empty settings still send their field name with an
// empty value, except login and password, which fall back to the installation defaults.
std::string upload_body(const UploadSettings& s, std::string_view data_file_name, std::string_view data) {
  std::string body;
  body += "company=" + form_value(s.COMPANYID);
  body += "&login=" + form_value(s.LOGIN.empty() ? upload_default_login() : s.LOGIN);
  body += "&password=" + form_value(s.PASSWORD.empty() ? upload_default_password() : s.PASSWORD);
  body += "&email=" + form_value(s.EMAIL);
  body += "&parameters=" + form_value(s.PARAMETERS);
  body += "&integration=3";
  body += "&test=" + form_value(s.TESTPAR);
  body += "&datasource=UPLOAD";
  body += "&datafilename=" + form_value(data_file_name);
  body += "&data=";
  // The data is first turned into one line of text and then form-encoded, so that binary content
  // passes through the form field.
  body += url_encode(0, b64x_encode(kB64xOneLine, data));
  return body;
}

// Empties the password value but keeps its name: "login=a&password=b&email=c" becomes
// "login=a&password=&email=c". This relies on the values being form-encoded, since a raw "&" in
// the password would end the cut too early.
std::string upload_body_for_log(std::string_view body) {
  std::string out(body);
  // The leading "&" keeps a field whose name merely ends in "password" from matching; a body that
  // starts with the field is handled separately.
  size_t key = out.find("&password=");
  if (key == std::string::npos && out.rfind("password=", 0) == 0) key = 0;
  if (key == std::string::npos) return out;
  size_t start = out.find('=', key) + 1;
  size_t end = out.find('&', start);
  out.erase(start, end == std::string::npos ? std::string::npos : end - start);
  return out;
}

bool upload_return_host_allowed(std::string_view host, const UploadSettings& settings) {
  auto same = [&](std::string_view site) {
    std::string h = vhttp_parse_site(site).host;
    return !h.empty() && txt_equal_nocase(h, host);
  };
  if (same(settings.URLSITE)) return true;
  TableHandle setup = open_table("tovsetup.t");
  if (setup && tb_first(setup) == TbResult::kOk && same(field(setup, "URLSITE"))) return true;
  // Hosts the installation trusts besides its configured sites, separated by "," or blanks.
  std::string trusted = install_setting("TrustedReturnHosts");
  for (char& c : trusted)
    if (c == ',' || c == ';') c = ' ';
  size_t i = 0;
  while (i < trusted.size()) {
    size_t end = trusted.find(' ', i);
    if (end == std::string::npos) end = trusted.size();
    if (end > i && txt_equal_nocase(std::string_view(trusted).substr(i, end - i), host)) return true;
    i = end + 1;
  }
  return false;
}

int vImport(std::string_view user, std::string_view data_file, std::string_view mode, std::string& job_file) {
  job_file.clear();
  std::string folder = temp_folder();
  if (!make_temp_folder(folder)) {
    log_message("Can't create path " + folder);
    return int(TransferCode::kXferNoTempFolder);
  }
  UploadSettings settings = upload_settings(user);

  // The return address an office export left beside the document wins over the settings.
  std::string site, path;
  std::string metadata = std::string(data_file) + "_metadata";
  VfhFile meta(metadata, "r");
  bool from_metadata = false;
  if (meta) {
    std::string line = txt_trim_right(vfh_gets(meta));
    meta.close();
    size_t slashes = line.find("//");
    size_t slash = slashes == std::string::npos ? std::string::npos : line.find('/', slashes + 2);
    if (slash != std::string::npos) {
      site = line.substr(0, slash);
      path = "/" + line.substr(slash + 1);
      from_metadata = true;
      log_message("Upload returnUri from metafile " + metadata);
      // The upload carries the login and password: a return address on a host other than the
      // configured site (or one the installation trusts) is not followed.
      std::string host = vhttp_parse_site(site).host;
      if (!upload_return_host_allowed(host, settings)) {
        log_message("Upload returnUri refused: " + host + " is not the configured site");
        from_metadata = false;
      }
    }
  } else {
    log_message("Can't open metadatafile " + metadata);
  }
  if (!from_metadata) {
    site = settings.URLSITE;
    path = settings.URLPATH;
    log_message("Upload fallback uri!!");
  }
  log_message("Upload to host: " + site);
  log_message("Upload to path: " + path);

  std::string m(mode);
  if (m.empty()) m = settings.IMPID;
  if (m.empty()) m = "UPLOAD";
  log_message("sMode=" + m);
  if (!txt_equal_nocase(m, "UPLOAD")) {
    log_message("Sorry, the -mode value is not recognized");
    return int(TransferCode::kXferBadMode);
  }

  std::string copy = folder + unique_name("d_");
  int code = vfh_copy(data_file, copy);
  if (code != 0) return code;
  code = upload(settings, site, path, folder, copy, data_file, job_file);
  vfh_delete(copy);
  return code;
}

}  // namespace net
