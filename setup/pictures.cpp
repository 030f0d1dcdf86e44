// The setup window's pictures, drawn here instead of shipped as artwork, and the picture buttons.
#include "setup/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFrame>
#include <functional>

#include "setup/setup_dialog.h"

namespace setup {

namespace {

// A small sheet with a symbol on it, the look shared by the list pictures.
QPixmap sheet(int w, int h, QColor tint, const std::function<void(QPainter&)>& symbol) {
  QPixmap pm(w, h);
  // A new pixmap holds undefined pixels, so it is cleared first; the corners outside the rounded
  // sheet stay see-through.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tint.darker(150), 1.5));
  p.setBrush(tint.lighter(170));
  p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 4, 4);
  // The symbol is drawn with the sheet's pen still set, so the callers change just the brush.
  symbol(p);
  return pm;
}

QPixmap product_picture(int w, int h, bool with_name) {
  QPixmap pm(w, h);
  pm.fill(QColor(240, 240, 240));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // A label coming out of a printer.
  p.setPen(QPen(QColor(60, 60, 80), 2));
  p.setBrush(QColor(120, 130, 160));
  p.drawRoundedRect(QRectF(w * 0.15, h * 0.45, w * 0.7, h * 0.35), 5, 5);
  p.setBrush(Qt::white);
  // Drawn after the body so that the label covers its top edge: at 160 by 120 the label reaches
  // down to 60 and the body starts at 54.
  p.drawRect(QRectF(w * 0.3, h * 0.12, w * 0.4, h * 0.38));
  p.setPen(QPen(Qt::black, 2));
  for (int i = 0; i < 7; ++i) {
    qreal x = w * 0.34 + i * w * 0.045;
    p.drawLine(QPointF(x, h * 0.18), QPointF(x, h * 0.34));
  }
  if (with_name) {
    p.setPen(QColor(40, 40, 60));
    // The lowest fifth is free for the name, as the body ends at 0.8 of the height.
    p.drawText(QRectF(0, h * 0.8, w, h * 0.2), Qt::AlignCenter, "Brindlemarch");
  }
  return pm;
}

}  // namespace

QPixmap setup_bitmap(const std::string& name) {
  if (name == "TOV") return product_picture(64, 64, false);
  if (name == "TOVBMP") return product_picture(160, 120, true);
  if (name == "VUSERS")
    return sheet(48, 48, QColor(90, 140, 200), [](QPainter& p) {
      p.setBrush(QColor(250, 250, 250));
      p.drawEllipse(QRectF(17, 9, 14, 14));
      // Angles count in sixteenths of a degree, so this is the upper half of the ellipse, cut off
      // straight at y 38.
      p.drawChord(QRectF(10, 25, 28, 26), 0, 180 * 16);
    });
  if (name == "VWKST")
    return sheet(48, 48, QColor(110, 170, 110), [](QPainter& p) {
      p.setBrush(QColor(250, 250, 250));
      p.drawRect(QRectF(10, 10, 28, 19));
      p.drawRect(QRectF(20, 31, 8, 4));
      p.drawRect(QRectF(13, 35, 22, 4));
    });
  if (name == "VPRINT")
    return sheet(48, 48, QColor(200, 140, 80), [](QPainter& p) {
      p.setBrush(QColor(250, 250, 250));
      // Back to front: the paper ends at 20 behind the body's top at 18, and the printed sheet
      // from 30 lies over the body, which ends at 34.
      p.drawRect(QRectF(16, 8, 16, 12));
      p.drawRoundedRect(QRectF(8, 18, 32, 16), 3, 3);
      p.drawRect(QRectF(16, 30, 16, 10));
    });
  if (name == "VPAPER")
    return sheet(48, 48, QColor(170, 120, 190), [](QPainter& p) {
      p.setBrush(QColor(250, 250, 250));
      QPainterPath page;
      page.moveTo(14, 8);
      page.lineTo(29, 8);
      page.lineTo(35, 14);
      page.lineTo(35, 40);
      page.lineTo(14, 40);
      page.closeSubpath();
      p.drawPath(page);
      // Four lines of text, at 18, 23, 28 and 33, all below the folded corner.
      for (int y = 18; y <= 34; y += 5) p.drawLine(QPointF(18, y), QPointF(31, y));
    });
  return {};
}

PictureButton::PictureButton(int id, const std::string& bitmap, QWidget* parent)
    : QPushButton(kPictureButtonText, parent), bitmap_name_(bitmap) {
  setup_id(this, id);
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  if (!bitmap_name_.empty()) {
    pixmap_ = setup_bitmap(bitmap_name_);
    // With an unknown name the button gets no fixed size and paintEvent draws nothing, not even
    // the text.
    if (pixmap_.isNull())
      setup_report(4004, bitmap_name_, platform::BoxIcon::Information);
    else
      setFixedSize(pixmap_.size());
  }
}

void PictureButton::paintEvent(QPaintEvent*) {
  if (pixmap_.isNull()) return;
  QPainter p(this);
  p.setClipRect(rect());
  p.drawPixmap(0, 0, pixmap_);
}

FrameButton::FrameButton(int id, QWidget* parent) : QPushButton(kFrameButtonText, parent) { setup_id(this, id); }

void FrameButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect().adjusted(0, 0, -1, -1);
  p.fillRect(r, QColor(212, 208, 200));
  p.setPen(Qt::white);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn after the white lines, so the grey wins the two corners they share, top right and bottom
  // left.
  p.setPen(QColor(128, 128, 128));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace setup
