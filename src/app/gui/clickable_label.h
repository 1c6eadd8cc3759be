#pragma once
// A static label that reports a click (the notify style of a dialog label).

#include <QLabel>
#include <functional>

namespace zentrova::gui {

class ClickableLabel : public QLabel {
 public:
  explicit ClickableLabel(QWidget* parent = nullptr);
  void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onClick_;
};

}  // namespace zentrova::gui
