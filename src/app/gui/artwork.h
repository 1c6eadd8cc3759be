#pragma once
// The dialog's own pictures, drawn at run time: the application icon, the
// logo beside the links, the dialog background and the health badges of
// the device list.

#include <QIcon>
#include <QPixmap>

#include "ui/health_badge.h"

namespace zentrova::gui {

QIcon AppIcon();
QPixmap LogoPixmap(int width, int height);
QPixmap BackgroundPixmap(int width, int height);
// A coloured dot: green Good, amber Caution, red Bad; no icon for none.
QIcon HealthBadgeIcon(ui::HealthBadge badge);

}  // namespace zentrova::gui
