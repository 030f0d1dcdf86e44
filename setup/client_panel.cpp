// The setup panel: the pictures, the four table buttons, the version, the log and Stäng.
#include "setup/client_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/context.h"
#include "job/config_tables.h"
#include "job/external_programs.h"
#include "setup/log_viewer.h"
#include "setup/paper_dialogs.h"
#include "setup/pictures.h"
#include "setup/printer_dialogs.h"
#include "setup/setup_dialog.h"
#include "setup/users_dialogs.h"
#include "setup/wkst_dialogs.h"

using namespace core;
using namespace job;

namespace setup {

namespace {
// Builds the client panel and wires its buttons: four open a list dialog through open_list, which
// hands setup_run_dialog a factory for the dialog, one shows the log and one closes the window.
// setup_open_panel is the way in: it removes an earlier panel, creates the new one and makes it
// the central widget. The constructor only queues the showing of the window, so that step runs
// after the panel is in place.
template <class Dialog>
void open_list(const char* resource, QWidget* parent) {
  setup_run_dialog(resource, [parent] { return std::make_unique<Dialog>(parent); });
}
}  // namespace

ClientPanel::ClientPanel(QMainWindow* window) : QWidget(window), window_(window) {
  setObjectName("CLIENT");
  setup_set_pane_kind(this, PaneKind::kPaneClient);
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  outer->addLayout(left, 1);
  outer->addLayout(right);

  auto* head = new QHBoxLayout;
  head->addWidget(new PictureButton(104, "TOV", this), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(setup_id(new QLabel(tr("Inställningar görs via knapparna härunder."), this), 105));
  texts->addWidget(setup_id(new QLabel(".....", this), 106));
  texts->addStretch();
  head->addLayout(texts, 1);
  left->addLayout(head);
  left->addWidget(new PictureButton(107, "TOVBMP", this), 0, Qt::AlignLeft);
  auto* version = new QHBoxLayout;
  version->addWidget(setup_id(new QLabel(tr("version"), this), 108));
  version->addWidget(setup_id(new QLabel("1.00", this), 10132));
  version->addStretch();
  left->addLayout(version);

  auto button = [this, right](const QString& text, ControlId id) {
    auto* b = setup_id(new QPushButton(text, this), id);
    b->setAutoDefault(false);
    right->addWidget(b);
    return b;
  };
  connect(button(tr("Användare"), 10000), &QPushButton::clicked, this,
          [this] { open_list<UsersListDialog>("USERSETUP", this); });
  connect(button(tr("Arbetsstationer"), 10001), &QPushButton::clicked, this,
          [this] { open_list<WorkstationsListDialog>("WRKSTSETUP", this); });
  connect(button(tr("Skrivare"), 10030), &QPushButton::clicked, this,
          [this] { open_list<PrintersListDialog>("WPRI", this); });
  connect(button(tr("Papper"), 10007), &QPushButton::clicked, this,
          [this] { open_list<PapersListDialog>("PAPERS", this); });
  right->addStretch();
  connect(button(tr("Logg"), 10088), &QPushButton::clicked, this, [this] { setup_show_log(this); });
  connect(button(tr("Stäng"), 2), &QPushButton::clicked, this, [this] { window_->close(); });

  // Initialisation: the version text, then the window is shown from the loop.
  findChild<QLabel*>("10132")->setText(setup_qt(app().program_version));
  if (std::string folder = config_read_only_site_folder(); !folder.empty())
    findChild<QLabel*>("106")->setText(
        tr("Tabellerna kommer från platsens mapp %1 (SiteTables=authoritative i brindlemarch.conf) och kan inte "
           "ändras här.")
            .arg(QString::fromStdString(folder)));
  QTimer::singleShot(0, this, [this] {
    window_->setEnabled(true);
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->update();
  });
}

ClientPanel* setup_open_panel(QMainWindow* window) {
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (setup_pane_kind(child) == int(PaneKind::kPaneClient)) delete child;
  auto* panel = new ClientPanel(window);
  window->setCentralWidget(panel);
  panel->setFocus();
  return panel;
}

}  // namespace setup
