#pragma once
// The dialog's own pictures, drawn at run time: the application icon, the
// logo beside the links and the dialog background.

#include <QIcon>
#include <QPixmap>

namespace zentrova::gui {

QIcon AppIcon();
QPixmap LogoPixmap(int width, int height);
QPixmap BackgroundPixmap(int width, int height);

}  // namespace zentrova::gui
