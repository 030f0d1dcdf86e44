// The pictures of the setup window and the owner-drawn picture buttons that show them.
#pragma once
#include <QPixmap>
#include <QPushButton>
#include <string>

namespace setup {

// Text of a button drawn as a picture, and of one drawn as a raised light-grey frame.
inline constexpr const char* kPictureButtonText = "WMPGRAPHIC";
inline constexpr const char* kFrameButtonText = "WMP3DBUTTON";

// The bitmap resource of that name ("TOV", "TOVBMP", "VUSERS", "VWKST", "VPRINT", "VPAPER");
// a null pixmap for any other name.
QPixmap setup_bitmap(const std::string& name);

// A picture button: draws its bitmap at the top left corner, unscaled and clipped to the
// button. An empty bitmap name leaves the button blank; a bitmap that cannot be loaded is
// reported with string 4004 (once, when the button is made).
class PictureButton : public QPushButton {
 public:
  PictureButton(int id, const std::string& bitmap, QWidget* parent);
  const std::string& bitmap_name() const { return bitmap_name_; }
  bool has_picture() const { return !pixmap_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string bitmap_name_;
  QPixmap pixmap_;
};

// A raised light-grey frame.
class FrameButton : public QPushButton {
 public:
  FrameButton(int id, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace setup
