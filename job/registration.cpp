// The file-type registration check: compare, write, verify, tell the user.
#include "job/registration.h"

#include "app/boxes.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/files.h"
#include "platform/registry.h"

using namespace core;

namespace job {

namespace {
using platform::RegRoot;

std::string read(RegRoot root, const std::string& key, const std::string& name, size_t n,
                 platform::RegSource* source = nullptr) {
  std::string v;
  if (!platform::reg_get(root, key, name, v, source)) return {};
  return txt_copy(v, n);
}

// The open command as registered is this program's: written for its path, or, by the system
// layer of a tree unpacked below another folder, for the path it has once installed.
bool names_this_program(const std::string& registered, const std::string& program, const platform::RegSource& from) {
  if (registered == registration_open_command(program)) return true;
  const std::string& root = from.tree_root;
  if (!from.system || root.empty() || program.size() <= root.size() || program.compare(0, root.size(), root) != 0 ||
      program[root.size()] != '/')
    return false;
  return registered == registration_open_command(std::string_view(program).substr(root.size()));
}

const std::string kOpenKey = "\\Shell\\Open\\Command";
const std::string kImportKey = "\\Shell\\Import\\Command";
}  // namespace

std::string registration_program_path() { return ld_get(LogicalDir::kDirMFD) + kRegProgramName; }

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

bool registration_write(const std::string& program) {
  const std::string id = kRegProgId;
  bool ok = platform::reg_set(RegRoot::ClassesRoot, kRegExtension, "", id);
  ok = platform::reg_set(RegRoot::ClassesRoot, kRegExtension, "Content Type", kRegContentType) && ok;
  ok = platform::reg_set(RegRoot::ClassesRoot, id + kOpenKey, "", registration_open_command(program)) && ok;
  ok = platform::reg_set(RegRoot::ClassesRoot, id + kImportKey, "", registration_import_command(program)) && ok;
  ok = platform::reg_set(RegRoot::ClassesRoot, std::string("Mime\\Database\\Content Type\\") + kRegContentType,
                         "Extension", kRegExtension) &&
       ok;
  ok = platform::reg_set(RegRoot::LocalMachine, std::string("SOFTWARE\\Classes\\") + kRegExtension, "", id) && ok;
  ok = platform::reg_set(RegRoot::LocalMachine, std::string("SOFTWARE\\Classes\\") + kRegExtension, "Content Type",
                         kRegContentType) &&
       ok;
  // The desktop's own records, so that a browser hands the downloaded file to us.
  platform::DesktopFileType type;
  type.mime_type = kRegContentType;
  type.glob = std::string("*") + kRegExtension;
  type.comment = "Brindlemarch job";
  type.desktop_name = kRegDesktopName;
  type.app_name = "Brindlemarch";
  type.icon = "brindlemarch";
  type.exec = registration_desktop_exec(program);
  return platform::xdg_register_file_type(type) && ok;
}

RegistrationResult registration_check() {
  // 1. The program file.
  std::string program = registration_program_path();
  if (!platform::file_access(program, 0)) {
    box_notice("Sorry, the software could not be registered.");
    return RegistrationResult::kRegFailed;
  }
  // 2. The commands.
  std::string open = registration_open_command(program);
  std::string import = registration_import_command(program);

  // 3. Compare (the import command is not looked at). The values may come from the user's
  // own store or from the installation's system layer below it.
  std::string prog_id = read(RegRoot::ClassesRoot, kRegExtension, "", 511);
  if (prog_id == kRegProgId && read(RegRoot::ClassesRoot, kRegExtension, "Content Type", 255) == kRegContentType) {
    platform::RegSource from;
    std::string registered = read(RegRoot::ClassesRoot, prog_id + kOpenKey, "", 511, &from);
    if (names_this_program(registered, program, from)) return RegistrationResult::kRegInPlace;
  }

  // 4. Write the values; failures show in the verification.
  registration_write(program);

  // 5. Verify the file type.
  prog_id = read(RegRoot::ClassesRoot, kRegExtension, "", 511);
  if (prog_id != kRegProgId) {
    box_notice(std::string("HKEY_CLASSES_ROOT") + "\\" + kRegExtension + " could not be registred");
    return RegistrationResult::kRegFailed;
  }
  // 6. The open command.
  bool failed = false;
  if (read(RegRoot::ClassesRoot, std::string(kRegProgId) + kOpenKey, "", 511) != open) {
    box_notice(std::string("HKEY_CLASSES_ROOT") + "\\" + kRegProgId + kOpenKey + " could not be registered");
    failed = true;
  }
  // 7. The import command, through the identifier just read.
  if (read(RegRoot::ClassesRoot, prog_id + kImportKey, "", 511) == import) {
    if (failed) return RegistrationResult::kRegFailed;
    box_notice("The software has been registered. Thank you");
    return RegistrationResult::kRegWritten;
  }
  box_notice(std::string("HKEY_CLASSES_ROOT") + "\\" + kRegProgId + kImportKey + " could not be registered");
  return RegistrationResult::kRegFailed;
}

}  // namespace job
