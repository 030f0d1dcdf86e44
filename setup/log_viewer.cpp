// The log viewer of the setup window, with the programs it starts reaped as they end.
#include "setup/log_viewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "app/logical_dirs.h"
#include "platform/child_watch.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "setup/setup_dialog.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace setup {

namespace {
// The texts' context for the translation.
struct LogViewer {
  Q_DECLARE_TR_FUNCTIONS(LogViewer)
};

struct Watched {
  int pid;
  bool is_log;  // the editor of the log (a failure of the file manager is not worth a box)
  QString what;
};
// The started programs still watched, with the timer that looks at them every little while.
// A child of the window's QApplication, Qt owns it: the watch goes with that application.
class ProgramWatch : public QTimer {
 public:
  explicit ProgramWatch(QObject* parent) : QTimer(parent) {
    setInterval(200);
    connect(this, &QTimer::timeout, this, [this] { look(); });
  }
  std::vector<Watched> programs;

 private:
  // The first program that ends with a failure says so. The editor may run for as long as
  // the user reads.
  void look() {
    for (size_t i = 0; i < programs.size();) {
      int code = 0;
      if (!platform::child_ended(programs[i].pid, &code)) {
        ++i;
        continue;
      }
      Watched w = programs[i];
      programs.erase(programs.begin() + long(i));
      if (code != 0 && w.is_log)
        setup_tell(LogViewer::tr("Loggen kunde inte öppnas: inget program för textfiler öppnade %1 (slutstatus %2).")
                       .arg(w.what)
                       .arg(code),
                   true);
    }
    if (programs.empty()) stop();
  }
};

// The application's watch; made when asked for one to add to.
ProgramWatch* program_watch(bool make) {
  if (!qApp) return nullptr;
  for (QObject* child : qApp->children())
    if (auto* w = dynamic_cast<ProgramWatch*>(child)) return w;
  return make ? new ProgramWatch(qApp) : nullptr;
}

void watch(int pid, bool is_log, const QString& what) {
  ProgramWatch* w = program_watch(true);
  if (!w) return;
  w->programs.push_back({pid, is_log, what});
  if (!w->isActive()) w->start();
}

// "Cannot run " and the program, as the log viewer has always said it.
void cannot_run(const char* program) {
  platform::BoxRequest r;
  r.caption = "Brindlemarch";
  r.text = std::string("Cannot run ") + program;
  r.icon = platform::BoxIcon::Information;
  platform::msgbox_show(r);
}

bool start(const std::string& command_text, const std::string& path, int* pid) {
  std::vector<std::string> argv = platform::command_arguments(command_text, {{"%1", path}});
  return platform::process_start(argv, platform::ShowMode::kShowNormal, pid) && *pid > 0;
}
}  // namespace

bool setup_log_viewer_busy() {
  ProgramWatch* w = program_watch(false);
  return w && !w->programs.empty();
}

void setup_show_log(QWidget* owner) {
  if (owner) owner->setCursor(Qt::WaitCursor);
  std::string data = ld_get(LogicalDir::kDirDAT);
  std::string log = data + "plog.txt";
  int pid = 0;
  if (vfh_exists(log) != 0) {
    // Nothing to show yet; the folder still opens, so the user sees where it will be.
    setup_tell(
        LogViewer::tr("Det finns ingen logg ännu: %1 skrivs när programmet har kört ett jobb.").arg(setup_qt(log)));
  } else if (!start(platform::shell_text_editor_command(), log, &pid)) {
    cannot_run(" notepad.exe");
    if (owner) owner->unsetCursor();
    return;
  } else {
    watch(pid, true, setup_qt(log));
  }
  if (start(platform::shell_folder_command(), data, &pid))
    watch(pid, false, setup_qt(data));
  else
    cannot_run(" explorer.exe");
  if (owner) owner->unsetCursor();
}

}  // namespace setup
