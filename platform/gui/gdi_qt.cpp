// Drawing surfaces on Qt: QtPrinterDC (a queue or a PDF file, through QPrinter) and ImageDC.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/gdi.h"
#include "platform/gui/qt_gui.h"
#include "platform/paths.h"
#include "platform/pdfjoin.h"
#include "platform/spool.h"
#include "platform/text_utf8.h"

namespace platform::gui {
namespace {

// Draws pages for callers who hold numbered pens, brushes and fonts, and sends them through
// QPainter to a PNG picture, a PDF file or a print queue. PainterDC keeps the objects, the
// selection and the colours, and its prepare() hands the painter what changed since the last call.
// The two subclasses supply painter() and measure_device() and run the document: start_doc,
// start_page, drawing, end_page, end_doc. Outside a page painter() is null and drawing calls put
// nothing on paper, while measuring still works. Text arrives in code page 1252 and is converted
// to UTF-8 for Qt.
QString qs(const std::string& cp1252) { return QString::fromStdString(cp1252_to_utf8(cp1252)); }
QString qpath(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }
QColor qcolour(Colour c) { return QColor(colour_red(c), colour_green(c), colour_blue(c)); }

// One painter-based device: the objects and the drawing state are ours and are applied to
// the painter before each call, so that they survive page changes.
class PainterDC : public DeviceContext {
 public:
  explicit PainterDC(int dpi) : dpi_(dpi > 0 ? dpi : 300) {}

  GdiObject create_font(const LogicalFont& f) override {
    Object o;
    o.kind = Kind::Font;
    o.logical = f;
    o.font = make_font(f);
    return add(o);
  }

  GdiObject create_pen(const PenSpec& p) override {
    Object o;
    o.kind = Kind::Pen;
    if (p.style == PenStyle::Null) {
      o.pen = QPen(Qt::NoPen);
    } else {
      o.pen = QPen(qcolour(p.colour));
      // A width of 0 would be a cosmetic pen in Qt, one pixel wide under any transformation, so 1
      // is the least.
      o.pen.setWidth(std::max(p.width, 1));
      o.pen.setCapStyle(Qt::FlatCap);
      o.pen.setJoinStyle(Qt::MiterJoin);
      // Indexed by the numeric value of PenStyle, so the entries must stay in the order of that
      // enum, and a style added there needs an entry here.
      static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                            Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
      o.pen.setStyle(styles[static_cast<int>(p.style)]);
    }
    return add(o);
  }

  GdiObject create_brush(const BrushSpec& b) override {
    Object o;
    o.kind = Kind::Brush;
    switch (b.kind) {
      case BrushKind::Solid:
        o.brush = QBrush(qcolour(b.colour));
        break;
      case BrushKind::Null:
        o.brush = QBrush(Qt::NoBrush);
        break;
      case BrushKind::Hatch: {
        // Indexed by the numeric value of the hatch, under the same rule as the pen styles.
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        o.brush = QBrush(qcolour(b.colour), hatches[static_cast<int>(b.hatch)]);
        break;
      }
      case BrushKind::Pattern: {
        QImage img = to_image(b.pattern);
        // 0 is not a valid handle, since numbering starts at 1, so it can report a picture that
        // could not be converted.
        if (img.isNull()) return 0;
        o.brush = QBrush(img);
        break;
      }
    }
    return add(o);
  }

  GdiObject create_pattern_brush_from_file(const std::string& path) override {
    QImage img(qpath(path));
    if (img.isNull()) return 0;
    Object o;
    o.kind = Kind::Brush;
    o.brush = QBrush(img);
    return add(o);
  }

  // The object's kind decides which of the three selections it replaces. The handle replaced is
  // returned so that the caller can select it again later; an unknown handle returns 0 and changes
  // nothing. The painter is not touched here: the next prepare() notices the different handle.
  GdiObject select_object(GdiObject object) override {
    auto it = objects_.find(object);
    if (it == objects_.end()) return 0;
    GdiObject* slot = it->second.kind == Kind::Font ? &font_ : it->second.kind == Kind::Pen ? &pen_ : &brush_;
    GdiObject previous = *slot;
    *slot = object;
    return previous;
  }

  bool delete_object(GdiObject object) override {
    // A selected object must stay in the map because current() looks up the font without checking
    // the result. The stock objects stay so that a caller can go back to them at any time.
    if (object <= kStockObjects || object == font_ || object == pen_ || object == brush_) return false;
    return objects_.erase(object) == 1;
  }

  TextMetrics text_metrics() const override {
    QFontMetrics fm(current().font, measure_device());
    TextMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    // make_font sets sizes in pixels, so this is the character size. The leading is what the cell
    // has beyond it: ascent 90 and descent 22 with a size of 100 give 12.
    int em = current().font.pixelSize();
    m.internal_leading = em > 0 ? std::max(0, m.height - em) : 0;
    m.external_leading = std::max(0, fm.leading());
    m.ave_char_width = fm.averageCharWidth();
    m.max_char_width = fm.maxWidth();
    m.weight = current().logical.weight;
    m.italic = current().logical.italic;
    m.underline = current().logical.underline;
    return m;
  }

  Size text_extent(const std::string& text) const override {
    QFontMetrics fm(current().font, measure_device());
    return {fm.horizontalAdvance(qs(text)), fm.height()};
  }

  Colour set_text_colour(Colour c) override { return std::exchange(text_colour_, c); }
  Colour set_bk_colour(Colour c) override { return std::exchange(bk_colour_, c); }
  BkMode set_bk_mode(BkMode mode) override { return std::exchange(bk_mode_, mode); }
  PolyFillMode set_poly_fill_mode(PolyFillMode mode) override { return std::exchange(fill_mode_, mode); }

  // The point is the top left corner of the text cell, not the baseline, which lies one ascent
  // lower.
  void text_out(int x, int y, const std::string& text) override {
    QPainter* p = prepare();
    if (!p) return;
    const Object& f = current();
    QFontMetrics fm(f.font, p->device());
    QString s = qs(text);
    // The rotation, the origin and the text pen last for this text alone; restore brings back the
    // state that prepare() relies on.
    p->save();
    p->translate(x, y);
    // Escapement counts tenths of a degree counter-clockwise while Qt turns clockwise, hence the
    // sign: 900 becomes rotate(-90) and the text runs upwards. Moving the origin first makes the
    // given point the centre of the turn.
    if (f.logical.escapement) p->rotate(-f.logical.escapement / 10.0);
    if (bk_mode_ == BkMode::Opaque) p->fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), qcolour(bk_colour_));
    p->setPen(qcolour(text_colour_));
    p->drawText(QPoint(0, fm.ascent()), s);
    p->restore();
  }

  int draw_text(const std::string& text, Rect& rect, unsigned format) override {
    QString s = qs(text);
    int flags = 0;
    if (format & kDtRight)
      flags |= Qt::AlignRight;
    else if (format & kDtCenter)
      flags |= Qt::AlignHCenter;
    else
      flags |= Qt::AlignLeft;
    // Vertical placement applies to single lines; more lines start at the top.
    if ((format & kDtSingleLine) && (format & kDtBottom))
      flags |= Qt::AlignBottom;
    else if ((format & kDtSingleLine) && (format & kDtVCenter))
      flags |= Qt::AlignVCenter;
    else
      flags |= Qt::AlignTop;
    if (format & kDtSingleLine) flags |= Qt::TextSingleLine;
    if ((format & kDtWordBreak) && !(format & kDtSingleLine)) flags |= Qt::TextWordWrap;
    if (format & kDtExpandTabs) flags |= Qt::TextExpandTabs;
    // Unless the caller turns prefixes off, an ampersand is not printed but underlines the
    // character after it.
    if (!(format & kDtNoPrefix)) flags |= Qt::TextShowMnemonic;
    QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);

    // Measuring only: the rectangle is resized from its top left corner and nothing is drawn. It
    // uses the measuring device, so it works before a page is open.
    if (format & kDtCalcRect) {
      QFontMetrics fm(current().font, measure_device());
      if (format & kDtSingleLine) {
        // One line measures as its advance, the same as text_extent.
        QString plain = s;
        // Prefix marks take no room in the output, so they are removed before measuring: "&File"
        // measures as "File" and "&&" as one ampersand.
        if (!(format & kDtNoPrefix)) plain.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        rect.right = rect.left + fm.horizontalAdvance(plain);
        rect.bottom = rect.top + fm.height();
        return fm.height();
      }
      // Wrapped text keeps the width of the rectangle and grows downwards. Without wrapping the
      // width is 1048576 units, in practice no limit, so that only line breaks in the text end a
      // line.
      int width = (format & kDtWordBreak) ? std::max(1, r.width()) : 1 << 20;
      QRect bound =
          fm.boundingRect(QRect(r.left(), r.top(), width, 1 << 20), flags & ~(Qt::AlignRight | Qt::AlignHCenter), s);
      rect.right = rect.left + bound.width();
      rect.bottom = rect.top + bound.height();
      return bound.height();
    }
    QPainter* p = prepare();
    if (!p) return 0;
    // Prefixes, tabs and several lines need Qt's own text layout; a plain single line takes the
    // shorter way through draw_line.
    if ((format & kDtSingleLine) && (format & kDtNoPrefix) && !s.contains(QLatin1Char('\t')))
      return draw_line(p, s, r, format);
    // Clip, background mode and pen are changed below without a note in applied_, so the painter
    // must be put back before returning.
    p->save();
    if (!(format & kDtNoClip))
      p->setClipRect(r, Qt::IntersectClip);
    else
      flags |= Qt::TextDontClip;
    // Measured before drawing so that opaque mode fills only the area behind the text and not the
    // whole rectangle.
    QRect bound = p->boundingRect(r, flags, s);
    if (bk_mode_ == BkMode::Opaque) p->fillRect(bound, qcolour(bk_colour_));
    // The background has just been painted where it is wanted; in opaque mode Qt would paint it
    // again behind the text.
    p->setBackgroundMode(Qt::TransparentMode);
    p->setPen(qcolour(text_colour_));
    p->drawText(r, flags, s);
    p->restore();
    return bound.height();
  }

  void move_to(int x, int y) override { at_ = QPoint(x, y); }

  void line_to(int x, int y) override {
    QPainter* p = prepare();
    QPoint to(x, y);
    if (p && to != at_) {
      // With flat caps the end point itself is not drawn, so that lines joined end to start
      // do not darken their common pixel and bars keep their exact length.
      p->setBrush(Qt::NoBrush);
      p->drawLine(at_, to);
    }
    // The position moves even when nothing was drawn, so a chain of lines stays connected outside
    // a page too.
    at_ = to;
  }

  void rectangle(const Rect& r) override {
    if (QPainter* p = prepare()) p->drawRect(shape_rect(r));
  }

  // The corner sizes are the full width and height of the corner ellipse and Qt wants radii, so a
  // corner of 20 by 10 becomes 10 and 5.
  void round_rect(const Rect& r, int cw, int ch) override {
    if (QPainter* p = prepare()) p->drawRoundedRect(shape_rect(r), cw / 2.0, ch / 2.0, Qt::AbsoluteSize);
  }

  void ellipse(const Rect& r) override {
    if (QPainter* p = prepare()) p->drawEllipse(shape_rect(r));
  }

  void polygon(const std::vector<Point>& points) override {
    QPainter* p = prepare();
    if (!p || points.empty()) return;
    QPolygon poly;
    for (const Point& pt : points) poly << QPoint(pt.x, pt.y);
    p->drawPolygon(poly, fill_mode_ == PolyFillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
  }

  // No outline is involved, so the rectangle keeps its full width and height here, unlike the
  // shapes that go through shape_rect. The selected pen and brush play no part.
  void fill_rect(const Rect& r, Colour c) override {
    if (QPainter* p = prepare()) p->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), qcolour(c));
  }

  void fill_rects(const std::vector<Rect>& rects, Colour c) override {
    QPainter* p = prepare();
    if (!p || rects.empty()) return;
    QList<QRect> shapes;
    shapes.reserve(qsizetype(rects.size()));
    for (const Rect& r : rects)
      if (r.right > r.left && r.bottom > r.top) shapes.append(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    // Without a pen a rectangle covers exactly its pixels; all of them are one path.
    p->setPen(Qt::NoPen);
    p->setBrush(qcolour(c));
    p->drawRects(shapes.constData(), int(shapes.size()));
    // The pen and brush were set past prepare(), so the record gets a value that no object has as
    // its handle, and the next prepare() sets both again.
    applied_.pen = applied_.brush = kUnknown;
    applied_.text_pen = false;
  }

  // The picture is stretched to the destination whatever its proportions. The result tells whether
  // the file could be read, so it is true outside a page as well, though nothing is drawn there.
  bool draw_picture_file(const std::string& path, const Rect& dest) override {
    QImage img(qpath(path));
    if (img.isNull()) return false;
    if (QPainter* p = prepare())
      p->drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), img);
    return true;
  }

  // A buffer that to_image rejects, for example one with too few bytes, is skipped without a
  // report to the caller.
  void draw_pixels(const PixelBuffer& pixels, const Rect& dest) override {
    QImage img = to_image(pixels);
    if (img.isNull()) return;
    if (QPainter* p = prepare())
      p->drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), img);
  }

 protected:
  enum class Kind { Font, Pen, Brush };
  struct Object {
    Kind kind = Kind::Font;
    LogicalFont logical;
    QFont font;
    QPen pen;
    QBrush brush;
  };
  // Handles 1 to 3 belong to the font, pen and brush that make_stock_objects creates. This holds
  // only while those are the first three objects added.
  static constexpr GdiObject kStockObjects = 3;

  // The stock font, pen and brush; called by the subclasses once their device exists.
  void make_stock_objects() {
    LogicalFont f;
    // Ten points in device pixels, negative because it is a character size and not a cell height:
    // at 300 dpi, 3000 / 72 gives 41, so the height is -41.
    f.height = -(dpi_ * 10 / 72);
    f.face_name = "Arial";
    // Creating a font may call the virtual measure_device(), which the base constructor could not
    // do because the subclass does not exist yet at that time.
    font_ = create_font(f);
    pen_ = create_pen(PenSpec{});
    BrushSpec white;
    white.colour = rgb(255, 255, 255);
    brush_ = create_brush(white);
  }

  // The painter of the current page; null outside a page.
  virtual QPainter* painter() = 0;
  // A new page or painter holds none of the state set before.
  void painter_changed() { applied_.valid = false; }
  // The device fonts are measured on (also before a document begins).
  virtual QPaintDevice* measure_device() const = 0;

  int dpi_;

 private:
  // Handles only count up and are not reused after a deletion. That lets prepare() compare handles
  // alone to see whether an object has changed.
  GdiObject add(const Object& o) {
    objects_[next_] = o;
    return next_++;
  }

  const Object& current() const {
    // The lookup has no check for a missing font: select_object accepts only known handles,
    // delete_object refuses the selected one, and the stock font is selected from construction on.
    auto it = objects_.find(font_);
    return it->second;
  }

  // The painter with our pen, brush, font and background applied. What the painter already
  // holds is not set again: in a PDF page every change of state is a block of operators.
  QPainter* prepare() {
    QPainter* p = painter();
    if (!p) return nullptr;
    // A new painter starts with Qt's defaults, so the rendering hints are set once for it. Without
    // smoothing, edges fall on whole pixels.
    if (!applied_.valid) {
      p->setRenderHint(QPainter::Antialiasing, false);
      p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    // text_pen means that draw_line left the text colour in the painter, so the selected pen has
    // to be set again even though its handle is the same.
    if (!applied_.valid || applied_.pen != pen_ || applied_.text_pen) {
      auto pen = objects_.find(pen_);
      p->setPen(pen != objects_.end() ? pen->second.pen : QPen(Qt::black));
      applied_.pen = pen_;
      applied_.text_pen = false;
    }
    if (!applied_.valid || applied_.brush != brush_) {
      auto brush = objects_.find(brush_);
      p->setBrush(brush != objects_.end() ? brush->second.brush : QBrush(Qt::white));
      applied_.brush = brush_;
    }
    if (!applied_.valid || applied_.font != font_) {
      p->setFont(current().font);
      applied_.font = font_;
    }
    // Gaps of hatches and dashed lines take the background colour in opaque mode.
    if (!applied_.valid || applied_.bk_mode != bk_mode_) {
      p->setBackgroundMode(bk_mode_ == BkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
      applied_.bk_mode = bk_mode_;
    }
    if (!applied_.valid || applied_.bk_colour != bk_colour_) {
      p->setBackground(qcolour(bk_colour_));
      applied_.bk_colour = bk_colour_;
    }
    // Set last, because the tests above read it to decide whether a new painter needs the full
    // state.
    applied_.valid = true;
    return p;
  }

  // One line of text placed in the rectangle by its advance and the font's height: one
  // layout of the text instead of two, and a clip only for a text that does not fit.
  int draw_line(QPainter* p, const QString& s, const QRect& r, unsigned format) {
    const QFont& font = current().font;
    QFontMetrics fm(font, p->device());
    const int advance = fm.horizontalAdvance(s), height = fm.height();
    // Empty text draws nothing, not even a background, but still reports a line's height.
    if (s.isEmpty()) return height;
    // QRect::right() is the last pixel inside, hence the + 1 below. With a rectangle from 100 to
    // 300 and an advance of 50, right alignment gives x = 250 and centring gives 100 + 150 / 2 =
    // 175.
    int x = r.left();
    if (format & kDtRight)
      x = r.right() + 1 - advance;
    else if (format & kDtCenter)
      x = r.left() + (r.width() - advance) / 2;
    int top = r.top();
    if (format & kDtBottom)
      top = r.bottom() + 1 - height;
    else if (format & kDtVCenter)
      top = r.top() + (r.height() - height) / 2;
    const QRect box(x, top, advance, height);
    const bool clip = !(format & kDtNoClip) && !r.contains(box);
    // The box is filled by hand further down, so Qt must not paint a background as well. The
    // change is recorded, and the next prepare() returns to opaque mode if that is still selected.
    if (applied_.bk_mode != BkMode::Transparent) {
      p->setBackgroundMode(Qt::TransparentMode);
      applied_.bk_mode = BkMode::Transparent;
    }
    // The text colour takes the place of the selected pen; text_pen tells the next prepare() to
    // put that pen back.
    if (!applied_.text_pen || applied_.text_colour != text_colour_) {
      p->setPen(qcolour(text_colour_));
      applied_.text_pen = true;
      applied_.text_colour = text_colour_;
    }
    // The painter's state at restore is the one recorded above.
    if (clip) {
      p->save();
      p->setClipRect(r, Qt::IntersectClip);
    }
    // The background box is the text's own extent, as the opaque mode of a printer fills it.
    if (bk_mode_ == BkMode::Opaque) p->fillRect(box, qcolour(bk_colour_));
    p->drawText(QPoint(x, top + fm.ascent()), s);
    if (clip) p->restore();
    return height;
  }

  static constexpr GdiObject kUnknown = -1;
  // What the painter was last given, for comparison with the current selection in prepare().
  // Fields other than valid mean nothing until valid is true.
  struct Applied {
    bool valid = false;
    GdiObject pen = 0, brush = 0, font = 0;
    bool text_pen = false;  // the pen is the text colour of the last text
    Colour text_colour = 0;
    BkMode bk_mode = BkMode::Opaque;
    Colour bk_colour = 0;
  } applied_;

  // The outline covers the rectangle without its right and bottom edges.
  static QRect shape_rect(const Rect& r) {
    // Qt's one-pixel outline reaches one pixel past the width it is given. A rectangle from 0 to
    // 10 is therefore passed with width 9 and covers pixels 0 to 9; an empty one is held at 0
    // instead of going negative.
    return QRect(r.left, r.top, std::max(0, r.right - r.left - 1), std::max(0, r.bottom - r.top - 1));
  }

  // Turns a LogicalFont into a QFont sized in device pixels. The sign of the height chooses its
  // meaning: negative is the character size, positive the whole cell, and 0 stands for ten points.
  QFont make_font(const LogicalFont& f) const {
    QFont font(qs(f.face_name.empty() ? std::string("Arial") : f.face_name));
    font.setStyleHint(QFont::SansSerif);
    int h = f.height;
    if (h == 0) h = -(dpi_ * 10 / 72);
    if (h < 0) {
      font.setPixelSize(std::max(1, -h));
    } else {
      // A positive height is the whole cell: find the character size that fills it.
      font.setPixelSize(std::max(1, h));
      QFontMetrics fm(font, measure_device());
      // The cell grows in proportion to the size, so one measurement is enough: if size 100 gives
      // a cell of 115, then 100 * 100 / 115 = 86 gives a cell of about 100.
      if (fm.height() > 0) font.setPixelSize(std::max(1, h * h / fm.height()));
    }
    // One glyph per character from the font's own table: no ligatures, so that the text of a
    // PDF reads back as it was written ("ff" stays two letters), and no shaping time.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    // A weight of 0 leaves the choice open and becomes 400, the normal weight; the limits are the
    // range Qt accepts.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strike_out);
    if (f.width > 0) {
      // Measured after weight and slant are set, since both can change the average width. Stretch
      // is a percentage: 15 wanted where 20 is natural gives 75.
      QFontMetrics fm(font, measure_device());
      int natural = fm.averageCharWidth();
      if (natural > 0) font.setStretch(std::clamp(f.width * 100 / natural, 1, 4000));
    }
    return font;
  }

  // Converts a packed bitmap of 1, 4, 8 or 24 bits per pixel to 32-bit colour. Unusable input
  // gives a null image, which the callers test for.
  static QImage to_image(const PixelBuffer& b) {
    if (b.width <= 0 || b.height <= 0) return {};
    const int stride = b.stride();
    // The loops below read whole rows without further checks, so the buffer must hold all of them.
    if (b.bits.size() < static_cast<size_t>(stride) * static_cast<size_t>(b.height)) return {};
    if (b.bit_count != 1 && b.bit_count != 4 && b.bit_count != 8 && b.bit_count != 24) return {};
    QImage img(b.width, b.height, QImage::Format_RGB32);
    for (int y = 0; y < b.height; ++y) {
      const uint8_t* row = b.bits.data() + static_cast<size_t>(b.top_down ? y : b.height - 1 - y) * stride;
      auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < b.width; ++x) {
        if (b.bit_count == 24) {
          // The bytes of a pixel are stored as blue, green, red.
          out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
          continue;
        }
        // Pixels smaller than a byte are packed with the leftmost in the highest bits. At 1 bit, x
        // = 10 is in byte 1, shifted by 7 - 2 = 5; at 4 bits, an even x takes the upper half.
        unsigned index;
        if (b.bit_count == 8)
          index = row[x];
        else if (b.bit_count == 4)
          index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        else
          index = (row[x / 8] >> (7 - x % 8)) & 1;
        // An index beyond the palette is black for 0 and white otherwise, so a 1-bit picture
        // without a palette still comes out in two colours.
        Colour c = index < b.palette.size() ? b.palette[index] : (index ? rgb(255, 255, 255) : 0);
        out[x] = qRgb(colour_red(c), colour_green(c), colour_blue(c));
      }
    }
    return img;
  }

  // A map keeps its elements in place when others are added, so a reference returned by current()
  // survives the creation of further objects.
  std::map<GdiObject, Object> objects_;
  GdiObject next_ = 1;
  GdiObject font_ = 0, pen_ = 0, brush_ = 0;
  Colour text_colour_ = 0;
  Colour bk_colour_ = rgb(255, 255, 255);
  BkMode bk_mode_ = BkMode::Opaque;
  PolyFillMode fill_mode_ = PolyFillMode::Alternate;
  QPoint at_;
};

// Pages drawn on a white picture and written as PNG at every page end.
class ImageDC : public PainterDC {
 public:
  ImageDC(const std::string& path, int width, int height, int dpi)
      : PainterDC(dpi), path_(path), image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    // PNG and QImage count dots per metre: 300 dpi is 300 / 0.0254, rounded to 11811.
    image_.setDotsPerMeterX(static_cast<int>(std::lround(dpi_ / 0.0254)));
    image_.setDotsPerMeterY(static_cast<int>(std::lround(dpi_ / 0.0254)));
    image_.fill(Qt::white);
    make_stock_objects();
  }
  // The painter has to end before the image it draws on is destroyed.
  ~ImageDC() override { painter_.reset(); }

  bool start_doc(const std::string&) override {
    in_doc_ = true;
    page_ = 0;
    return true;
  }
  bool start_page() override {
    if (!in_doc_) return false;
    // A second call within an open page keeps that page and its drawing.
    if (painter_) return true;
    // One image serves all pages, so the previous page must be wiped first.
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image_);
    painter_changed();
    return painter_->isActive();
  }
  bool end_page() override {
    if (!painter_) return false;
    painter_->end();
    painter_.reset();
    ++page_;
    // The first page gets the path itself and later ones a number before the extension: out.png,
    // then out-2.png. A dot followed by a slash belongs to a directory, so /a.b/out becomes
    // /a.b/out-2.
    std::string name = path_;
    if (page_ > 1) {
      size_t dot = name.rfind('.');
      std::string suffix = "-" + std::to_string(page_);
      name = dot == std::string::npos || name.find('/', dot) != std::string::npos
                 ? name + suffix
                 : name.substr(0, dot) + suffix + name.substr(dot);
    }
    return image_.save(qpath(name), "PNG");
  }
  bool end_doc() override {
    bool ok = true;
    // A page still open is finished and saved here; the result covers only that page, as end_page
    // has already reported the earlier ones.
    if (painter_) ok = end_page();
    in_doc_ = false;
    return ok;
  }
  // Drops the open page unsaved. Pages that end_page has already written stay on disk.
  void abort_doc() override {
    painter_.reset();
    in_doc_ = false;
  }
  int device_caps(DeviceCap cap) const override {
    switch (cap) {
      // The picture has no margins, so the printable and the physical size are the same and the
      // offsets are 0.
      case DeviceCap::HorzRes:
      case DeviceCap::PhysicalWidth:
        return image_.width();
      case DeviceCap::VertRes:
      case DeviceCap::PhysicalHeight:
        return image_.height();
      case DeviceCap::HorzSize:
        return static_cast<int>(image_.width() * 25.4 / dpi_);
      case DeviceCap::VertSize:
        return static_cast<int>(image_.height() * 25.4 / dpi_);
      case DeviceCap::LogPixelsX:
      case DeviceCap::LogPixelsY:
        return dpi_;
      case DeviceCap::PhysicalOffsetX:
      case DeviceCap::PhysicalOffsetY:
        return 0;
    }
    return 0;
  }

 protected:
  QPainter* painter() override { return painter_ ? painter_.get() : nullptr; }
  // Font metrics take a non-const device, although measuring does not draw on the image.
  QPaintDevice* measure_device() const override { return const_cast<QImage*>(&image_); }

 private:
  std::string path_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  bool in_doc_ = false;
  int page_ = 0;
};

// A printer through QPrinter: the document is drawn as a PDF, which is the file itself
// for a ".pdf" target and goes to the queue when the document ends otherwise.
class QtPrinterDC : public PainterDC {
 public:
  QtPrinterDC(const PrinterTarget& t, const std::string& queue) : PainterDC(t.dpi), target_(t), queue_(queue) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(dpi_);
    // Paper sizes are in tenths of a millimetre; a missing one falls back to A4, 210 by 297 mm.
    int w = t.paper_width > 0 ? t.paper_width : 2100;
    int l = t.paper_length > 0 ? t.paper_length : 2970;
    // The shorter side is always passed as the width, because the layout below does the turning:
    // 2970 by 2100 also becomes a 210 by 297 page.
    QPageSize size(QSizeF(std::min(w, l) / 10.0, std::max(w, l) / 10.0), QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
    double m = std::max(0, t.unprintable_margin) / 10.0;
    QPageLayout layout(size, t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(m, m, m, m),
                       QPageLayout::Millimeter);
    printer_->setPageLayout(layout);
    // Puts the drawing origin at the corner of the printable area rather than of the paper, in
    // line with the offsets that device_caps reports.
    printer_->setFullPage(false);
    make_stock_objects();
  }
  ~QtPrinterDC() override {
    // A document left open is aborted, so it is not sent to the queue.
    if (painter_) abort_doc();
  }

  bool start_doc(const std::string& name) override {
    if (painter_) return false;
    appending_ = false;
    if (is_pdf_target(target_.printer)) {
      output_ = target_.printer;
      // Pages already in the file stay: the new ones are drawn beside it and joined at the end.
      struct stat st;
      if (target_.append && stat(output_.c_str(), &st) == 0 && st.st_size > 0) {
        appending_ = true;
        // The part file sits in the target's own directory, so join_pages can rename it over the
        // target if joining fails.
        output_ += ".part-" + std::to_string(getpid()) + ".pdf";
      }
    } else {
      output_ = runtime_dir() + "/print-" + std::to_string(getpid()) + "-" + std::to_string(++serial_) + ".pdf";
    }
    printer_->setOutputFileName(qpath(output_));
    printer_->setDocName(qs(name));
    printer_->setCreator(QStringLiteral("Brindlemarch"));
    title_ = name;
    painter_ = std::make_unique<QPainter>();
    painter_changed();
    if (!painter_->begin(printer_.get())) {
      // A non-null painter_ means an open document, so it must not remain after a failed begin.
      painter_.reset();
      return false;
    }
    page_open_ = false;
    pages_ = 0;
    return true;
  }
  bool start_page() override {
    if (!painter_) return false;
    if (page_open_) return true;
    // The painter's begin opened the first page; every later one is asked for.
    if (pages_ > 0 && !printer_->newPage()) return false;
    page_open_ = true;
    painter_changed();
    return true;
  }
  // Only marks the page as finished. The next sheet is requested by the following start_page, so
  // the document does not end with an empty page.
  bool end_page() override {
    if (!painter_ || !page_open_) return false;
    page_open_ = false;
    ++pages_;
    return true;
  }
  bool end_doc() override {
    if (!painter_) return false;
    // Ending the painter completes the PDF, so it must come before the file is joined or sent to
    // the queue.
    bool ok = painter_->end();
    painter_.reset();
    page_open_ = false;
    if (!ok) {
      // Only the part file is removed; the target with its earlier pages has not been touched.
      if (appending_) unlink(output_.c_str());
      return false;
    }
    if (appending_) return join_pages();
    if (is_pdf_target(target_.printer)) return true;
    SpoolOptions options;
    // Copies are left to the queue; the PDF holds the pages once.
    if (target_.copies > 1) options.push_back({"copies", std::to_string(target_.copies)});
    ok = spool_print_file(queue_, output_, title_, options) > 0;
    // Removed whether or not the queue accepted the job.
    unlink(output_.c_str());
    return ok;
  }
  void abort_doc() override {
    if (!painter_) return;
    printer_->abort();
    painter_->end();
    painter_.reset();
    page_open_ = false;
    // Working files are deleted, but a PDF target that was being written directly is not.
    if (!is_pdf_target(target_.printer) || appending_) unlink(output_.c_str());
  }
  int device_caps(DeviceCap cap) const override {
    // The resolution and millimetre sizes describe the printable area, the physical sizes the
    // whole paper. The offsets are the margins between the two: 5 mm at 300 dpi is about 59
    // pixels.
    QRectF page = printer_->pageLayout().paintRectPixels(dpi_);
    QRectF paper = printer_->pageLayout().fullRectPixels(dpi_);
    QRectF page_mm = printer_->pageLayout().paintRect(QPageLayout::Millimeter);
    switch (cap) {
      case DeviceCap::HorzRes:
        return static_cast<int>(page.width());
      case DeviceCap::VertRes:
        return static_cast<int>(page.height());
      case DeviceCap::HorzSize:
        return static_cast<int>(page_mm.width());
      case DeviceCap::VertSize:
        return static_cast<int>(page_mm.height());
      case DeviceCap::LogPixelsX:
      case DeviceCap::LogPixelsY:
        return dpi_;
      case DeviceCap::PhysicalWidth:
        return static_cast<int>(paper.width());
      case DeviceCap::PhysicalHeight:
        return static_cast<int>(paper.height());
      case DeviceCap::PhysicalOffsetX:
        return static_cast<int>(page.left());
      case DeviceCap::PhysicalOffsetY:
        return static_cast<int>(page.top());
    }
    return 0;
  }

 protected:
  // Between pages the painter exists but is withheld, so that drawing after end_page does not land
  // on the finished page.
  QPainter* painter() override { return painter_ && page_open_ ? painter_.get() : nullptr; }
  QPaintDevice* measure_device() const override { return printer_.get(); }

 private:
  // The pages drawn now go after the file's own. A file that cannot be read as a PDF is
  // replaced by the new pages, as a first print would.
  bool join_pages() {
    std::string error;
    bool joined = pdf_join(target_.printer, output_, target_.printer, &error);
    if (!joined) {
      std::fprintf(stderr, "brindlemarch: %s keeps only the new pages: %s\n", target_.printer.c_str(), error.c_str());
      // Counts as success although the old pages are gone, because the new ones are in place. If
      // the rename fails too, the part file is deleted and the result is false.
      if (std::rename(output_.c_str(), target_.printer.c_str()) == 0) return true;
    }
    unlink(output_.c_str());
    return joined;
  }

  PrinterTarget target_;
  bool appending_ = false;
  std::string queue_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::string output_, title_;
  bool page_open_ = false;
  // Finished pages of this document; at 0, start_page uses the page that begin opened instead of
  // asking for another.
  int pages_ = 0;
  int serial_ = 0;
};

}  // namespace

// The loop has made the application object before either is asked for.
std::unique_ptr<DeviceContext> QtGui::printer_dc(const PrinterTarget& target, const std::string& queue) {
  return std::make_unique<QtPrinterDC>(target, queue);
}

std::unique_ptr<DeviceContext> QtGui::image_dc(const std::string& png_path, int width, int height, int dpi) {
  return std::make_unique<ImageDC>(png_path, width, height, dpi);
}

}  // namespace platform::gui
