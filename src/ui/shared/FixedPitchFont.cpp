/*
 * Builds the fixed-pitch font; a pointSize of zero or less keeps the default size.
 */
#include "FixedPitchFont.h"

#include <QStringList>

QFont FixedPitchFont(int pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Courier New")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
