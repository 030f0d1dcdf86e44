// Shell verbs, the print-to and open-once calls, command conversations and the log viewer.
// Every command is split into arguments before a path or name is put in, so nothing that
// comes with a job can change what is run.
#include "job/external_programs.h"

#include <cstring>

#include "app/context.h"
#include "app/handle_registry.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/dde.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text_utf8.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace job {

namespace {
// Hands documents to other programs and holds command conversations with them. ExtCall,
// ext_print_to and ext_open_once first pass the document through check_document, then find a
// command for its extension and verb, refuse one that would run this program again, and start it
// through start_command. When the verb carries a conversation text, ExtCall uses the vdde
// functions instead, in the order create, connect, execute, disconnect, destroy. Conversations are
// owned by DdeState in the application context and reached by integer handle.
struct DdeState : ContextState {
  HandleRegistry<DdeConversation> conversations{DdeConversation::kMarker, 32760};
  int start_wait_ms = 5000;
  ~DdeState() override {
    for (auto& [h, c] : conversations.objects()) platform::dde_disconnect(c->connection);
  }
};
DdeState& dde_state() { return app().state<DdeState>(); }

std::string verb_or_open(std::string_view verb) {
  // An empty verb and one with a leading dash both become "open"; a verb such as "printto" passes
  // unchanged.
  if (verb.empty() || verb[0] == '-') return "open";
  return std::string(verb);
}

// Types that run code when the desktop opens them. Kept short: what a desktop or an
// installed interpreter would start by itself.
constexpr const char* kCodeTypes[] = {
    ".desktop", ".sh",  ".bash", ".zsh", ".ksh",  ".csh",    ".fish",     ".command", ".py",  ".pyw",  ".pyc",
    ".pl",      ".rb",  ".php",  ".lua", ".tcl",  ".js",     ".mjs",      ".jar",     ".jnlp", ".exe", ".com",
    ".bat",     ".cmd", ".ps1",  ".vbs", ".vbe",  ".wsf",    ".msi",      ".scr",     ".lnk", ".run",  ".bin",
    ".appimage", ".deb", ".rpm", ".snap", ".flatpak", ".flatpakref", ".so",  ".elf",    ".x86_64"};
constexpr const char* kOwnFileType = "Brindlemarch.Document";

// A text shorter than head compares as different, so a file holding just "#" does not count as
// starting with "#!".
bool starts_with(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

// Steps shared by the calls: the extension bound, the access check, and the refused types.
int check_document(std::string_view document, std::string* extension) {
  *extension = path_extension(document);
  // The dot counts towards the 19 characters.
  if (extension->size() > 19) {
    log_message("Extcall: Bad filename: " + std::string(document));
    return kExtBadName;
  }
  // Existence is settled before the type, because ext_refused_document opens the file to look at
  // its first bytes.
  if (vfh_exists(document) != 0) {
    log_message("Extcall: No access to: " + std::string(document));
    return kExtNoAccess;
  }
  if (ext_refused_document(document)) {
    log_message("Extcall: Refused type: " + std::string(document));
    return kExtRefused;
  }
  // The callers go on only when this result is zero, so kExtStarted has to keep the value 0.
  return kExtStarted;
}

// A command that would start this very program on a document.
bool runs_ourselves(const std::string& command, const std::vector<platform::Placeholder>& values) {
  // The comparison uses the program that results after splitting and filling, not the raw command
  // text. A command that yields no arguments is not taken for this program.
  std::vector<std::string> argv = platform::command_arguments(command, values);
  return !argv.empty() && platform::process_is_self(argv[0]);
}

int refuse_ourselves(std::string_view document) {
  log_message("Extcall: Refused type: " + std::string(document));
  return kExtRefused;
}

// The document is a path as the system names it; the printer's names are table text and
// reach the started program in UTF-8.
std::vector<platform::Placeholder> placeholders(std::string_view document, std::string_view device,
                                                std::string_view driver, std::string_view port) {
  return {{"%1", std::string(document)},
          {"%2", platform::text_to_system(device)},
          {"%3", platform::text_to_system(driver)},
          {"%4", platform::text_to_system(port)}};
}

void start_command(const std::string& command, const std::vector<platform::Placeholder>& values,
                   platform::ShowMode mode, int* pid = nullptr) {
  std::vector<std::string> argv = platform::command_arguments(command, values);
  platform::process_start(argv, mode, pid);
}
}  // namespace

bool ext_refused_document(std::string_view document) {
  std::string ext = path_extension(document);
  // Lower case makes "RUN.SH" match the ".sh" entry; the list itself must therefore stay in lower
  // case.
  txt_lower(ext);
  if (ext == ".brindlemarch") return true;
  for (const char* t : kCodeTypes)
    if (ext == t) return true;
  // An extension that the desktop has registered for this program's own document type is refused
  // too, whatever it is called.
  if (!ext.empty() && platform::shell_registered_verb(ext, "open").file_type == kOwnFileType) return true;
  std::string head;
  // The content is checked as well as the name: a "notes.txt" that begins with "#!/bin/sh" is
  // refused. A file that cannot be opened leaves head empty and is not refused here.
  if (VfhFile fh(document, "rb"); fh) {
    // Fewer than four bytes may arrive, and a negative count cast to size_t would become an
    // enormous length, so anything not above zero is taken as 0.
    if (char* bytes = vfh_read(fh, 4)) head.assign(bytes, size_t(vfh_lastcount(fh) > 0 ? vfh_lastcount(fh) : 0));
  }
  // The second literal is split because E is a hex digit and would otherwise be read as part of
  // the \x7f escape.
  return starts_with(head, "#!") || starts_with(head, "\x7f" "ELF");
}

int ExtCall(std::string_view document, std::string_view verb, std::string_view device, std::string_view driver,
            std::string_view port) {
  std::string v = verb_or_open(verb);
  std::string extension;
  if (int code = check_document(document, &extension)) return code;
  platform::ShellVerb sv = platform::shell_verb(extension, v);
  // A conversation starts its server only with the verb's own command, never the desktop's opener.
  if (!sv.ddeexec.empty() && sv.built_in) sv.command.clear();
  std::vector<platform::Placeholder> doc_only = {{"%1", std::string(document)}};
  // This filled text, cut to 255 characters, serves only the log line. What runs is built from
  // sv.command, so the cut cannot shorten a path in a started command.
  std::string command = txt_copy(platform::command_fill(sv.command, doc_only), 255);
  // The check stands before both branches, so neither a conversation's server nor a plain command
  // can be this program.
  if (runs_ourselves(sv.command, doc_only)) return refuse_ourselves(document);

  if (!sv.ddeexec.empty()) {
    // The start command receives the document alone; the printer's names travel in the
    // conversation text filled in below.
    int h = vdde_create(sv.command, sv.application, sv.topic, "", 0, doc_only);
    if (h && vdde_connect(h) == 0) {
      std::string text =
          txt_copy(platform::command_fill(sv.ddeexec, placeholders(document, device, driver, port)), 255);
      log_message("ExtCall dde: " + command);
      vdde_execute(h, text);
      vdde_disconnect(h);
    }
    vdde_destroy(h);
    return kExtStarted;
  }
  std::vector<platform::Placeholder> all = placeholders(document, device, driver, port);
  log_message("ExtCall: " + txt_copy(platform::command_fill(sv.command, all), 255));
  start_command(sv.command, all, platform::ShowMode::kShowNormal);
  return kExtStarted;
}

std::string ext_print_to_command(std::string_view open_command) {
  std::string open(open_command);
  // The quoted form is looked for first. Finding the bare %1 inside it would leave the quotes
  // behind, giving "/t" in quotes.
  size_t at = open.find("\"%1\"");
  size_t length = 4;
  if (at == std::string::npos) {
    at = open.find("%1");
    length = 2;
  }
  // An empty result sends ext_print_to on to the desktop's default command for the verb.
  if (at == std::string::npos) return {};
  // The switch takes the placeholder's place and the four placeholders go to the end: edit "%1" -x
  // becomes edit /t -x "%1" "%2" "%3" "%4".
  return txt_copy(open.substr(0, at) + "/t" + open.substr(at + length) + " \"%1\" \"%2\" \"%3\" \"%4\"", 255);
}

int ext_print_to(std::string_view document, std::string_view verb, std::string_view device, std::string_view driver,
                 std::string_view port) {
  std::string v = verb_or_open(verb);
  std::string extension;
  if (int code = check_document(document, &extension)) return code;
  // The verb's own registration wins; only without one is a print command derived from the
  // registered open command.
  std::string command = platform::shell_registered_verb(extension, v).command;
  if (command.empty()) {
    std::string open = platform::shell_registered_verb(extension, "open").command;
    if (!open.empty()) command = ext_print_to_command(open);
  }
  // Without any registration the desktop's own command for the verb serves (printto
  // through lp); a verb with none of its own stays without a command.
  if (command.empty()) command = platform::shell_default_command(v);
  if (command.empty()) return kExtNoCommand;
  if (runs_ourselves(command, placeholders(document, device, driver, port))) return refuse_ourselves(document);
  start_command(command, placeholders(document, device, driver, port), platform::ShowMode::kShowNormal);
  return kExtStarted;
}

int ext_open_once(std::string_view document, std::string_view verb) {
  if (VfhFile fh(kOpenOnceMarker, "rb"); fh) {
    char* bytes = vfh_read(fh, 4);
    long count = vfh_lastcount(fh);
    uint32_t pid = 0;
    if (bytes && count == 4) {
      // The lowest byte is stored first, so the loop runs from the last byte down: 34 12 00 00 in
      // hex gives 0x1234, or 4660. It must mirror the writing loop below.
      for (int i = 3; i >= 0; --i) pid = (pid << 8) | static_cast<unsigned char>(bytes[i]);
    }
    // The marker is closed here because it may be opened again for writing further down.
    fh.close();
    // While that process lives the call ends before document is looked at, so a different document
    // is not opened either. A stored 0 counts as no process.
    if (pid && platform::process_alive(int(pid))) return kExtStarted;
  }
  std::string v = verb_or_open(verb);
  std::string extension;
  if (int code = check_document(document, &extension)) return code;
  platform::ShellVerb sv = platform::shell_verb(extension, v);
  if (runs_ourselves(sv.command, {{"%1", std::string(document)}})) return refuse_ourselves(document);
  int pid = 0;
  start_command(sv.command, {{"%1", std::string(document)}}, platform::ShowMode::kShowNormal, &pid);
  if (VfhFile fh(kOpenOnceMarker, "wb"); fh) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((uint32_t(pid) >> (8 * i)) & 0xFF);
    vfh_write(fh, bytes, 4);
  }
  return kExtStarted;
}

int vdde_create(std::string_view start_command, std::string_view service, std::string_view topic, std::string_view item,
                int buffer_size, const std::vector<platform::Placeholder>& start_values) {
  auto c = std::make_unique<DdeConversation>();
  c->start_command = txt_copy(start_command, 256);
  c->start_values = start_values;
  c->service = txt_copy(service, 256);
  c->topic = txt_copy(topic, 256);
  c->item = txt_copy(item, 256);
  c->buffer_size = buffer_size > 0 ? buffer_size : 1000;
  // The pointer is taken before c is moved into the registry, since c is null afterwards. It may
  // be used only when add returned a handle other than 0.
  DdeConversation* raw = c.get();
  int h = dde_state().conversations.add(std::move(c));
  if (h) raw->handle = h;
  return h;
}

DdeConversation* vdde_find(int handle) { return dde_state().conversations.find(handle); }

// The wait applies to later connects. With 0 the waiting loop is skipped, and a server just
// started gets a single attempt.
void vdde_set_start_wait(int milliseconds) { dde_state().start_wait_ms = milliseconds; }

int vdde_connect(int handle) {
  DdeConversation* c = vdde_find(handle);
  if (!c) return kDdeNoConversation;
  if (platform::dde_folder().empty()) return kDdeNotInitialised;
  // This first connection only tests whether a server answers. It is closed again, and the lasting
  // one is made at the end of the function.
  int probe = platform::dde_connect(c->service, c->topic);
  if (probe >= 0) {
    platform::dde_disconnect(probe);  // the server is known to be running
  } else if (!c->start_command.empty()) {
    std::string command = c->start_command;
    std::vector<platform::Placeholder> values = c->start_values;
    // A start command with a leading dot is taken as a file extension and replaced by the open
    // command registered for it. Only the local copy changes, so the next connect looks it up
    // afresh.
    if (command[0] == '.') {
      command = platform::shell_registered_verb(command, "open").command;
      if (command.empty()) return 1;
    }
    std::vector<std::string> argv = platform::command_arguments(command, values);
    if (!platform::process_start(argv, platform::ShowMode::kShowNormal)) return 1;
    // The started server needs a moment before it answers.
    for (int waited = 0; waited < dde_state().start_wait_ms; waited += 50) {
      // With the default of 5000 ms and steps of 50 there are up to 100 attempts; time spent
      // inside the attempts themselves is not counted.
      probe = platform::dde_connect(c->service, c->topic);
      if (probe >= 0) {
        // Unlike the first probe, this connection is kept as the conversation's own.
        c->connection = probe;
        return 0;
      }
      platform::wait_pumping(50);
    }
  }
  // Reached when the server was already running, when there is no start command, or when the wait
  // ran out; in the last case it is one more attempt.
  c->connection = platform::dde_connect(c->service, c->topic);
  return c->connection >= 0 ? 0 : kDdeNoServer;
}

int vdde_execute(int handle, std::string_view text) {
  DdeConversation* c = vdde_find(handle);
  if (!c) return kDdeNoConversation;
  // A negative connection means not connected, and it is tested first so that it is never passed
  // on for execution.
  if (c->connection < 0 || !platform::dde_execute(c->connection, std::string(text), kDdeTimeoutMs)) {
    c->last_error = kDdeExecuteFailed;
    return kDdeExecuteFailed;
  }
  c->last_error = 0;
  return 0;
}

void vdde_disconnect(int handle) {
  if (DdeConversation* c = vdde_find(handle)) {
    platform::dde_disconnect(c->connection);
    // The reset makes a later vdde_execute fail cleanly with kDdeExecuteFailed instead of using a
    // closed connection's number.
    c->connection = -1;
  }
}

void vdde_destroy(int handle) {
  // The connection number is stored in the conversation, so it has to be closed before the entry
  // is removed.
  vdde_disconnect(handle);
  dde_state().conversations.remove(handle);
}

void vdde_destroyall() {
  // Without a context or conversation state there is nothing to close, and the test keeps a
  // shutdown call from asking for either.
  if (!app_exists() || !app().has_state<DdeState>()) return;
  DdeState& s = dde_state();
  for (auto& [h, c] : s.conversations.objects()) platform::dde_disconnect(c->connection);
  s.conversations.clear();
}

void ext_show_log() {
  // File names are appended directly below, so this path has to end with its separator.
  std::string data = ld_get(LogicalDir::kDirDAT);
  auto info = [](const std::string& text) {
    platform::BoxRequest r;
    r.caption = "Brindlemarch";
    r.text = text;
    r.icon = platform::BoxIcon::Information;
    platform::msgbox_show(r);
  };
  std::vector<std::string> editor =
      platform::command_arguments(platform::shell_text_editor_command(), {{"%1", data + "plog.txt"}});
  // If the editor cannot be started, the message is shown and the folder is not opened.
  if (!platform::process_start(editor, platform::ShowMode::kShowNormal)) {
    info(std::string("Cannot run ") + " notepad.exe");
    return;
  }
  std::vector<std::string> folder = platform::command_arguments(platform::shell_folder_command(), {{"%1", data}});
  if (!platform::process_start(folder, platform::ShowMode::kShowNormal))
    info(std::string("Cannot run ") + " explorer.exe");
}

}  // namespace job
