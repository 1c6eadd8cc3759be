#pragma once
// The dialog's layout in pixels, for any size of its window: the device
// list shows a fixed number of rows and takes the width, the report pane
// takes what is left, and the footer's labels keep to the bottom edge,
// each as wide as its text and none over another. The window can be made
// no smaller than what shows all of it.

#include <windows.h>

namespace zentrova::gui_win32 {

class DialogLayout {
 public:
  explicit DialogLayout(HWND dialog) : dialog_(dialog) {}

  // Gives the list's rows room around their text (the focus rectangle
  // then keeps off it), and sizes and centres the window for a pane as
  // tall as the dialog template has it, within the screen's work area.
  void Start() const;
  // Places every control for the client area's current size.
  void Apply() const;
  // The smallest window, frame included.
  SIZE MinimumWindow() const;

 private:
  // The footer's columns: the site after "Developers:", and the second
  // column of its first two rows.
  struct Footer {
    int left = 0;
    int site = 0;
    int second = 0;
    int right = 0;  // where its widest row ends
  };

  int UnitsX(int units) const;
  int UnitsY(int units) const;
  int ListHeight() const;
  Footer FooterColumns() const;
  int PaneTop() const;
  // The client area's height below the pane.
  int BelowPane() const;
  SIZE MinimumClient() const;
  SIZE FrameSize() const;
  void Place(int id, int x, int y, int width, int height) const;
  void PlaceTop(int width) const;
  void PlaceFooter(const Footer& footer, int height) const;

  HWND dialog_;
};

}  // namespace zentrova::gui_win32
