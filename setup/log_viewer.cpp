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
// The started programs are children of the window's QApplication, as is the timer (Qt owns
// it): both live as long as that application.
std::vector<Watched> g_watched;
QTimer* g_timer = nullptr;

// Looks at the started programs every little while; the first that ends with a failure
// says so. The editor may run for as long as the user reads.
void look() {
  for (size_t i = 0; i < g_watched.size();) {
    int code = 0;
    if (!platform::child_ended(g_watched[i].pid, &code)) {
      ++i;
      continue;
    }
    Watched w = g_watched[i];
    g_watched.erase(g_watched.begin() + long(i));
    if (code != 0 && w.is_log)
      setup_tell(LogViewer::tr("Loggen kunde inte öppnas: inget program för textfiler öppnade %1 (slutstatus %2).")
                     .arg(w.what)
                     .arg(code),
                 true);
  }
  if (g_watched.empty() && g_timer) g_timer->stop();
}

void watch(int pid, bool is_log, const QString& what) {
  g_watched.push_back({pid, is_log, what});
  if (!g_timer) {
    g_timer = new QTimer(qApp);
    g_timer->setInterval(200);
    QObject::connect(g_timer, &QTimer::timeout, [] { look(); });
  }
  if (!g_timer->isActive()) g_timer->start();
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

bool setup_log_viewer_busy() { return !g_watched.empty(); }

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
