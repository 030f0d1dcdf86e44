// The file-type registration check: compare, write, verify, tell the user.
#include "job/registration.h"

#include "app/boxes.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace {
using platform::RegRoot;

std::string read(RegRoot root, const std::string& key, const std::string& name, size_t n) {
  std::string v;
  if (!platform::reg_get(root, key, name, v)) return {};
  return txt_copy(v, n);
}

const std::string kOpenKey = "\\Shell\\Open\\Command";
const std::string kImportKey = "\\Shell\\Import\\Command";
}  // namespace

std::string registration_program_path() { return ld_get(kDirMFD) + kRegProgramName; }

std::string registration_open_command(std::string_view program) {
  return txt_copy("\"" + std::string(program) + "\"" + " '-a-file=" + "\"%1\"" + " -wid=" + "\"%2\"" + "'", 511);
}

std::string registration_import_command(std::string_view program) {
  return txt_copy("\"" + std::string(program) + "\"" + " '-a-datafile=" + "\"%1\"" + " -user=" + "\"%2\"" +
                      " -replyfile=" + "\"%3\"" + " -flags=" + "\"%4\"" + " -wid=" + "\"%5\"" + "'",
                  511);
}

std::vector<std::string> registration_desktop_exec(std::string_view program) {
  // The file reaches the shell as its own argument, never as part of the script.
  return {"sh", "-c", "exec \"$1\" \"-a-file=\\\"$2\\\"\"", "sh", std::string(program)};
}

int registration_check() {
  // 1. The program file.
  std::string program = registration_program_path();
  if (!platform::file_access(program, 0)) {
    box_notice("Sorry, the software could not be registered.");
    return kRegFailed;
  }
  // 2. The commands.
  std::string open = registration_open_command(program);
  std::string import = registration_import_command(program);

  // 3. Compare (the import command is not looked at).
  std::string prog_id = read(RegRoot::ClassesRoot, kRegExtension, "", 511);
  if (prog_id == kRegProgId && read(RegRoot::ClassesRoot, kRegExtension, "Content Type", 255) == kRegContentType &&
      read(RegRoot::ClassesRoot, prog_id + kOpenKey, "", 511) == open)
    return kRegInPlace;

  // 4. Write the values; failures show in the verification.
  const std::string id = kRegProgId;
  platform::reg_set(RegRoot::ClassesRoot, kRegExtension, "", id);
  platform::reg_set(RegRoot::ClassesRoot, kRegExtension, "Content Type", kRegContentType);
  platform::reg_set(RegRoot::ClassesRoot, id + kOpenKey, "", open);
  platform::reg_set(RegRoot::ClassesRoot, id + kImportKey, "", import);
  platform::reg_set(RegRoot::ClassesRoot, std::string("Mime\\Database\\Content Type\\") + kRegContentType, "Extension",
                    kRegExtension);
  platform::reg_set(RegRoot::LocalMachine, std::string("SOFTWARE\\Classes\\") + kRegExtension, "", id);
  platform::reg_set(RegRoot::LocalMachine, std::string("SOFTWARE\\Classes\\") + kRegExtension, "Content Type",
                    kRegContentType);
  // The desktop's own records, so that a browser hands the downloaded file to us.
  platform::DesktopFileType type;
  type.mime_type = kRegContentType;
  type.glob = std::string("*") + kRegExtension;
  type.comment = "Brindlemarch job";
  type.desktop_name = kRegDesktopName;
  type.app_name = "Brindlemarch";
  type.exec = registration_desktop_exec(program);
  platform::xdg_register_file_type(type);

  // 5. Verify the file type.
  prog_id = read(RegRoot::ClassesRoot, kRegExtension, "", 511);
  if (prog_id != kRegProgId) {
    box_notice(std::string("HKEY_CLASSES_ROOT") + "\\" + kRegExtension + " could not be registred");
    return kRegFailed;
  }
  // 6. The open command.
  bool failed = false;
  if (read(RegRoot::ClassesRoot, std::string(kRegProgId) + kOpenKey, "", 511) != open) {
    box_notice(std::string("HKEY_CLASSES_ROOT") + "\\" + kRegProgId + kOpenKey + " could not be registered");
    failed = true;
  }
  // 7. The import command, through the identifier just read.
  if (read(RegRoot::ClassesRoot, prog_id + kImportKey, "", 511) == import) {
    if (failed) return kRegFailed;
    box_notice("The software has been registered. Thank you");
    return kRegWritten;
  }
  box_notice(std::string("HKEY_CLASSES_ROOT") + "\\" + kRegProgId + kImportKey + " could not be registered");
  return kRegFailed;
}
