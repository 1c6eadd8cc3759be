/*
 * Paints the dialog's pictures with QPainter onto pixmaps at run time. DrawMark draws the
 * flash-disk-and-lens mark, scaled to its box. AppIcon uses it at four sizes, and LogoPixmap uses
 * it beside the program's name. DrawKind and BadgeColour make up the 16-pixel list icons.
 * BackgroundPixmap paints the gradient with diagonal lines that fills the dialog behind its
 * widgets.
 */
#include "app/gui/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <optional>

namespace zentrova::gui {

namespace {

const QColor kInk(24, 64, 128);
const QColor kAccent(0, 150, 200);

// A flash disk seen from above: body, connector and a magnifying lens.
void DrawMark(QPainter& p, const QRectF& box) {
  p.setRenderHint(QPainter::Antialiasing);
  // Every measure is a tenth of the box height. For a 32-pixel icon, u is 3.2 and the body is 17.6
  // by 12.8 pixels at (3.2, 9.6).
  const qreal u = box.height() / 10.0;
  const QRectF body(box.left() + u, box.top() + 3 * u, 5.5 * u, 4 * u);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawRoundedRect(body, u * 0.6, u * 0.6);
  p.setBrush(QColor(190, 200, 210));
  // The connector sticks out from the body's right edge, centred on it.
  p.drawRect(QRectF(body.right(), body.top() + 0.8 * u, 1.8 * u, 2.4 * u));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kAccent, 0.8 * u));
  // The lens ring sits over the left half of the body, and its handle runs down to the right, past
  // the body's bottom.
  p.drawEllipse(QPointF(body.left() + 2.4 * u, body.center().y()), 1.6 * u, 1.6 * u);
  p.drawLine(QPointF(body.left() + 3.5 * u, body.center().y() + 1.1 * u),
             QPointF(body.left() + 4.6 * u, body.bottom() + 1.2 * u));
}

// The drive's kind in a 16-pixel square, the lower right corner left for
// the badge.
void DrawKind(QPainter& p, ui::DriveKind kind) {
  // Coordinates ending in .5 put the 1-pixel outlines on pixel centres, so antialiasing draws them
  // sharp.
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(220, 228, 236));
  switch (kind) {
    case ui::DriveKind::kFlashDisk:  // a stick with its connector
      p.drawRect(QRectF(2.5, 5.5, 8, 5));
      p.setBrush(QColor(190, 200, 210));
      p.drawRect(QRectF(10.5, 6.5, 3, 3));
      break;
    case ui::DriveKind::kSsd:  // a flat case with a chip
      p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1, 1);
      p.setBrush(kInk);
      p.drawRect(QRectF(4, 6, 4, 4));
      break;
    case ui::DriveKind::kNvme:  // a long card with its notch
      p.drawRect(QRectF(0.5, 5.5, 14, 5));
      p.setBrush(kAccent);
      p.drawRect(QRectF(3, 7, 3, 2));
      p.drawRect(QRectF(8, 7, 3, 2));
      break;
    case ui::DriveKind::kHardDisk:  // a case with its platter
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
      p.setBrush(QColor(190, 200, 210));
      p.drawEllipse(QRectF(3.5, 3.5, 8, 8));
      break;
    case ui::DriveKind::kOptical:  // a disc
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6, 6, 4, 4));
      break;
    case ui::DriveKind::kDisk:
      p.drawRect(QRectF(1.5, 4.5, 13, 7));
      break;
  }
}

std::optional<QColor> BadgeColour(ui::HealthBadge badge) {
  switch (badge) {
    case ui::HealthBadge::kGood:
      return QColor(40, 160, 70);
    case ui::HealthBadge::kCaution:
      return QColor(230, 160, 0);
    case ui::HealthBadge::kBad:
      return QColor(210, 40, 40);
    case ui::HealthBadge::kNone:
      break;
  }
  // kNone gives no colour, so the list icon gets no dot.
  return std::nullopt;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  // One pixmap per size, so Qt picks a drawn size rather than scaling a single picture.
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
  // The mark fills a square of the pixmap's height at its left, and the name starts at 0.9 of that
  // height.
  DrawMark(p, QRectF(0, 0, height, height));
  p.setPen(kInk);
  QFont font("Sans Serif");
  font.setBold(true);
  // The text is 30% of the height: 82 pixels give a 24-pixel font.
  font.setPixelSize(height * 3 / 10);
  p.setFont(font);
  p.drawText(QRectF(height * 0.9, 0, width - height * 0.9, height), Qt::AlignVCenter, "Zentrova");
  return pixmap;
}

QPixmap BackgroundPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  // No fill first: the gradient below covers the whole pixmap.
  QPainter p(&pixmap);
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, QColor(232, 240, 250));
  gradient.setColorAt(1, QColor(205, 220, 238));
  p.fillRect(pixmap.rect(), gradient);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  // Lines at 45 degrees, 14 pixels apart, each rising from the bottom to the top. Starting at x =
  // -height makes the first lines cover the left part of the pixmap too.
  for (int x = -height; x < width; x += 14) p.drawLine(x, height, x + height, 0);
  return pixmap;
}

QIcon ListEntryIcon(const ui::ListMarks& marks) {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  DrawKind(p, marks.kind);
  if (marks.enclosure) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    // The enclosure frame surrounds the whole 16-pixel square, outside the kind drawing.
    p.drawRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
  }
  if (const auto colour = BadgeColour(marks.health)) {
    // The dot's outline is a darker shade of its fill.
    p.setPen(QPen(colour->darker(130), 1));
    p.setBrush(*colour);
    // The 7-pixel dot sits in the lower right quarter, which DrawKind leaves for it.
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
  }
  p.end();
  return QIcon(pixmap);
}

}  // namespace zentrova::gui
