// The list dialog pattern shared by the users, workstations, printers and papers lists.
#include "setup/list_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/text.h"
#include "job/config_tables.h"
#include "setup/pictures.h"
#include "setup/table_sync.h"
#include "store/table.h"

using namespace store;
using namespace job;

namespace setup {

namespace {
// Draws a line's text on the left and its second column, from its own left edge, in the
// part of the line the header gives it.
class DetailDelegate : public QStyledItemDelegate {
 public:
  // The parent must be the QListWidget itself, since column_left casts it back to reach its
  // viewport; header may be null.
  DetailDelegate(QLabel* header, QObject* parent) : QStyledItemDelegate(parent), header_(header) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QWidget* view = o.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    QString text = o.text, detail = index.data(kListDetailRole).toString();
    // With the text taken out, the style draws only the background and selection; both texts are
    // then painted on top.
    o.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, view);
    int split = column_left(o.rect);
    // With a line starting at 0 and split at 264, the first text runs from 4 to 260, so a gap
    // stays before the second column.
    QRect left(o.rect.left() + 4, o.rect.top(), split - o.rect.left() - 8, o.rect.height());
    QRect right(split, o.rect.top(), o.rect.right() - split - 2, o.rect.height());
    p->save();
    p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(left, Qt::AlignLeft | Qt::AlignVCenter, o.fontMetrics.elidedText(text, Qt::ElideRight, left.width()));
    p->drawText(right, Qt::AlignLeft | Qt::AlignVCenter,
                o.fontMetrics.elidedText(detail, Qt::ElideRight, right.width()));
    p->restore();
  }

 private:
  // The column starts where its header starts.
  int column_left(const QRect& line) const {
    const QWidget* view = qobject_cast<const QWidget*>(parent());
    if (!header_ || !view) return line.left() + line.width() * 3 / 5;
    QPoint at = header_->mapTo(view->window(), QPoint(0, 0));
    // Both points are taken in window coordinates, so their difference is a position inside the
    // viewport: a header at 300 over a viewport at 20 splits the line at 280.
    QPoint origin = static_cast<const QListWidget*>(view)->viewport()->mapTo(view->window(), QPoint(0, 0));
    return std::clamp(at.x() - origin.x(), line.left() + 40, line.right() - 40);
  }
  QLabel* header_;
};
}  // namespace

ListDialog::ListDialog(const ListDialogSpec& spec, QWidget* parent)
    : SetupDialog(spec.resource, spec.title, parent), spec_(spec) {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  outer->addLayout(left, 1);
  outer->addLayout(right);

  auto* head = new QHBoxLayout;
  head->addWidget(new PictureButton(spec.picture_id, spec.bitmap, this), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  for (size_t i = 0; i + 1 < spec.texts.size(); ++i) {
    auto* l = new QLabel(spec.texts[i], this);
    l->setWordWrap(true);
    texts->addWidget(l);
  }
  texts->addStretch();
  head->addLayout(texts, 1);
  left->addLayout(head);
  list_ = setup_id(new QListWidget(this), spec.list_id);
  list_->setMinimumSize(260, 180);
  QLabel* detail_header = nullptr;
  if (!spec.detail_title.isEmpty()) {
    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(spec.texts.empty() ? QString() : spec.texts.back(), this), 3);
    detail_header = new QLabel(spec.detail_title, this);
    labels->addWidget(detail_header, 2);
    left->addLayout(labels);
    list_->setItemDelegate(new DetailDelegate(detail_header, list_));
    list_->setMinimumSize(440, 180);
  } else if (!spec.texts.empty()) {
    left->addWidget(new QLabel(spec.texts.back(), this));
  }
  left->addWidget(list_, 1);
  // Enter in the list opens the current line, as a double click does.
  list_->installEventFilter(this);

  auto button = [this, right](const QString& text, ControlId id) {
    QString t = text;
    if (!spec_.mnemonics) t.remove('&');
    auto* b = setup_id(new QPushButton(t, this), id);
    b->setAutoDefault(false);
    right->addWidget(b);
    return b;
  };
  modify_ = button(tr("&Modifiera"), SetupButtonId::kIdModify);
  add_ = button(tr("&Addera"), SetupButtonId::kIdAdd);
  delete_ = button(tr("&Radera"), SetupButtonId::kIdDelete);
  extra_ = new QVBoxLayout;
  right->addLayout(extra_);
  right->addStretch();
  QPushButton* ok = button(tr("OK"), SetupButtonId::kIdOk);
  QPushButton* cancel = button(tr("Avbryt"), SetupButtonId::kIdCancel);
  ok->setDefault(true);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { select(row); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (modify_->isEnabled()) item(false);
  });
  connect(modify_, &QPushButton::clicked, this, [this] { item(false); });
  connect(add_, &QPushButton::clicked, this, [this] { item(true); });
  connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
  // The item dialogs and Radera have written the table files already.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  enable_record_buttons(false);
  add_->setEnabled(false);
  // A cheap look (the file's identity) whether another window saved the table.
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, [this] { refresh(); });
  watch->start(kListWatchMs);
}

void ListDialog::open_table(TableHandle table) {
  table_ = table;
  setup_sync(table_);
  add_->setEnabled(table_ != nullptr && !config_table_read_only(table_));
  if (config_table_read_only(table_)) {
    // The site's tables: shown, never changed here.
    setWindowTitle(tr("%1 (skrivskyddad)").arg(windowTitle()));
    for (int i = 0; i < extra_->count(); ++i)
      if (QWidget* w = extra_->itemAt(i)->widget()) w->setEnabled(false);
  }
  fill();
  select(list_->count() > 0 ? 0 : -1);
}

void ListDialog::fill() {
  QSignalBlocker block(list_);
  list_->clear();
  if (!table_) return;
  bool details = !spec_.detail_title.isEmpty();
  if (details) prepare_details();
  for (TbResult rc = tb_first(table_); rc == TbResult::kOk; rc = tb_next(table_)) {
    auto* line = new QListWidgetItem(setup_qt(field_text(table_, spec_.display_field)), list_);
    if (details) {
      QString d = detail();
      line->setData(kListDetailRole, d);
      line->setToolTip(d);
    }
  }
}

bool ListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (modify_->isEnabled()) item(false);
      return true;  // never the dialog's OK
    }
  }
  return SetupDialog::eventFilter(watched, event);
}

bool ListDialog::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) refresh();
  return SetupDialog::event(e);
}

void ListDialog::select(int row) {
  if (list_->currentRow() != row) {
    QSignalBlocker block(list_);
    list_->setCurrentRow(row);
  }
  bool ok = table_ && row >= 0 && tb_setcurrent(table_, row + 1) == row + 1 && tb_reload(table_) == TbResult::kOk;
  enable_record_buttons(ok);
}

void ListDialog::enable_record_buttons(bool on) {
  on = on && !config_table_read_only(table_);
  modify_->setEnabled(on);
  delete_->setEnabled(on);
}

std::string ListDialog::line_key(int row) const {
  return row < 0 ? std::string() : setup_record_key(table_, spec_.key_field, tb_record(table_, row + 1));
}

int ListDialog::find_again(const std::string& bytes, const std::string& key) const {
  // Identical bytes find a record that has merely moved; the key then finds one whose contents
  // changed. 0 means that neither is left.
  int n = setup_find_record(table_, bytes);
  return n > 0 ? n : setup_find_key(table_, spec_.key_field, key);
}

void ListDialog::select_again(const std::string& bytes, const std::string& key, int fallback) {
  int n = find_again(bytes, key);
  int count = list_->count();
  // The fallback row is clamped to the lines left: row 3 in a list that shrank to three lines
  // becomes row 2, and an empty list selects nothing.
  select(count == 0 ? -1 : n > 0 ? n - 1 : std::clamp(fallback, 0, count - 1));
}

bool ListDialog::refresh() {
  // While busy_ is set, an item dialog or a delete question is at work on the table, and a timer
  // tick or window activation must not read it again underneath.
  if (!table_ || busy_) return false;
  int row = list_->currentRow();
  // Bytes and key must be taken before the sync, after which the same row may stand for another
  // record.
  std::string bytes = setup_record(table_, row + 1), key = line_key(row);
  if (!setup_sync(table_)) return false;
  fill();
  if (row < 0)
    select(list_->count() > 0 ? 0 : -1);
  else
    select_again(bytes, key, row);
  return true;
}

void ListDialog::item(bool add) {
  if (!table_ || (!add && !modify_->isEnabled())) return;
  std::string selected = line_key(list_->currentRow());
  // The item dialog opens on what other windows saved; a record they deleted is gone.
  refresh();
  if (!add && setup_find_key(table_, spec_.key_field, selected) == 0) {
    setup_tell_gone(selected);
    list_->setFocus();
    return;
  }
  TableFileStamp read = tb_loaded_stamp(table_);
  std::string opened = setup_record(table_, list_->currentRow() + 1);
  int result;
  {
    QScopedValueRollback<bool> busy(busy_, true);
    result = run_item(add);
  }
  if (result > 0) changed_ = true;
  // The record is taken from the record buffer before the refill reads every record; the item
  // dialog may have left its changes there and read the table again.
  std::string bytes = result > 0 ? setup_buffer(table_) : opened;
  std::string key = result > 0 ? field_text(table_, spec_.key_field) : selected;
  int row = result > 0 ? 0 : list_->currentRow();
  bool reread = setup_sync(table_) || !(tb_loaded_stamp(table_) == read);
  if (result > 0 || reread) fill();
  select_again(bytes, key, row);
  list_->setFocus();
}

void ListDialog::remove() {
  int row = list_->currentRow();
  if (!table_ || row < 0 || !delete_->isEnabled()) return;
  std::string key = line_key(row);
  // The record as this list showed it; another window may change it before the answer.
  std::string seen = setup_record(table_, row + 1);
  QScopedValueRollback<bool> busy(busy_, true);
  for (;;) {
    if (setup_sync(table_)) fill();
    int n = find_again(seen, key);
    if (n == 0) {
      select_again(seen, key, row);
      setup_tell_gone(key);
      return;
    }
    select(n - 1);
    std::string target = setup_record(table_, n);
    std::string question = kDeleteQuestion;
    question.replace(question.find("%s"), 2, field_text(table_, spec_.display_field));
    QStringList notes;
    if (target != seen) notes << setup_changed_note(key);
    if (QString note = delete_note(); !note.isEmpty()) notes << note;
    if (!notes.isEmpty()) question = setup_cp(notes.join("\n\n")) + "\n\n" + question;
    if (!setup_question(question)) return;
    // The answer may have taken a while: the record goes as the user saw it, or is asked for again.
    if (setup_sync(table_)) fill();
    int at = setup_find_record(table_, target);
    if (at == 0) {
      seen = target;
      continue;
    }
    tb_setcurrent(table_, at);
    if (tb_delete(table_) != TbResult::kOk) return;
    changed_ = true;
    tb_save(table_);
    fill();
    int count = list_->count();
    select(count == 0 ? -1 : std::min(at - 1, count - 1));
    return;
  }
}

}  // namespace setup
