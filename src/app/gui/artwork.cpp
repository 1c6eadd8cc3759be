#include "app/gui/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zentrova::gui {

namespace {

const QColor kInk(24, 64, 128);
const QColor kAccent(0, 150, 200);

// A flash disk seen from above: body, connector and a magnifying lens.
void DrawMark(QPainter& p, const QRectF& box) {
  p.setRenderHint(QPainter::Antialiasing);
  const qreal u = box.height() / 10.0;
  const QRectF body(box.left() + u, box.top() + 3 * u, 5.5 * u, 4 * u);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawRoundedRect(body, u * 0.6, u * 0.6);
  p.setBrush(QColor(190, 200, 210));
  p.drawRect(QRectF(body.right(), body.top() + 0.8 * u, 1.8 * u, 2.4 * u));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kAccent, 0.8 * u));
  p.drawEllipse(QPointF(body.left() + 2.4 * u, body.center().y()), 1.6 * u, 1.6 * u);
  p.drawLine(QPointF(body.left() + 3.5 * u, body.center().y() + 1.1 * u),
             QPointF(body.left() + 4.6 * u, body.bottom() + 1.2 * u));
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawMark(p, QRectF(0, 0, size, size));
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QPixmap LogoPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  DrawMark(p, QRectF(0, 0, height, height));
  p.setPen(kInk);
  QFont font("Sans Serif");
  font.setBold(true);
  font.setPixelSize(height * 3 / 10);
  p.setFont(font);
  p.drawText(QRectF(height * 0.9, 0, width - height * 0.9, height), Qt::AlignVCenter, "Zentrova");
  return pixmap;
}

QPixmap BackgroundPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter p(&pixmap);
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, QColor(232, 240, 250));
  gradient.setColorAt(1, QColor(205, 220, 238));
  p.fillRect(pixmap.rect(), gradient);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  for (int x = -height; x < width; x += 14) p.drawLine(x, height, x + height, 0);
  return pixmap;
}

QIcon HealthBadgeIcon(ui::HealthBadge badge) {
  QColor colour;
  switch (badge) {
    case ui::HealthBadge::kGood:
      colour = QColor(40, 160, 70);
      break;
    case ui::HealthBadge::kCaution:
      colour = QColor(230, 160, 0);
      break;
    case ui::HealthBadge::kBad:
      colour = QColor(210, 40, 40);
      break;
    case ui::HealthBadge::kNone:
      return {};
  }
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(130), 1));
  p.setBrush(colour);
  p.drawEllipse(QRectF(2.5, 2.5, kSize - 5, kSize - 5));
  p.end();
  return QIcon(pixmap);
}

}  // namespace zentrova::gui
