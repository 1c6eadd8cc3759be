/*
 * A QLabel with a pointing-hand cursor that calls its callback on a left press and then lets
 * QLabel handle the press as usual.
 */
#include "app/gui/clickable_label.h"

#include <QMouseEvent>

namespace zentrova::gui {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  // The callback runs on press, not release. Without a callback, a click does nothing extra.
  if (event->button() == Qt::LeftButton && onClick_) onClick_();
  QLabel::mousePressEvent(event);
}

}  // namespace zentrova::gui
