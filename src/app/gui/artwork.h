#pragma once
// The dialog's own pictures, drawn at run time: the application icon, the
// logo beside the links, the dialog background and the health badges of
// the device list.

#include <QIcon>
#include <QPixmap>

#include "ui/list_marks.h"

namespace zentrova::gui {

QIcon AppIcon();
QPixmap LogoPixmap(int width, int height);
QPixmap BackgroundPixmap(int width, int height);
// A list entry's icon: a small drawing of the drive's kind (flash disk,
// SSD, NVMe drive, hard disk, optical drive, other disk; in a box for an
// enclosure) with a coloured dot for its health: green Good, amber
// Caution, red Bad, none without health figures.
QIcon ListEntryIcon(const ui::ListMarks& marks);

}  // namespace zentrova::gui
