#include "PoFileName.h"

std::optional<QString> PoFilePath(const QString& poFolder, const QString& typedName) {
    const QString name = typedName.trimmed();
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    QString extension = point < 0 ? QStringLiteral(".QPO") : name.mid(point);
    QString base = point < 0 ? name : name.left(point);
    for (const QChar c : QStringLiteral("/\\*.?"))
        base.remove(c);
    base.remove(QChar(0));
    base = base.mid(base.lastIndexOf(QLatin1Char(':')) + 1);
    // A name of forbidden characters alone would leave a hidden file of the extension only.
    if (base.trimmed().isEmpty())
        return std::nullopt;
    // The extension is the user's too: it must not lead out of the folder either.
    extension.remove(QLatin1Char('/')).remove(QLatin1Char('\\')).remove(QChar(0));
    const QString fileName = base + extension;
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return std::nullopt;
    QString folder = poFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}
