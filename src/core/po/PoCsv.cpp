/*
 * Turns the book's ordered parts into the CSV described in the header, and keeps the CSV window's
 * settings. ExportPoCsv reads the lines selected as NonZeroQty. WritePoCsv then encodes each
 * PoCsv::Line in Windows-1252 with CR LF into a QSaveFile, which is committed only when every
 * write went through. Quantity supplies the first field of each line, while FilePath,
 * DefaultFileName and ReplaceChar shape what the window's fields yield. The settings pass through
 * the same normalising on read and on write.
 */
#include "PoCsv.h"

#include "app/SettingsStore.h"
#include "shared/FieldValues.h"
#include "shared/SystemServices.h"
#include "shared/Windows1252.h"

#include <QSaveFile>

#include <cmath>

namespace PoCsv {

qint64 Quantity(const OrderLine& line) {
    // A length of a fraction of a foot rounds to nothing; the part is still ordered once.
    qint64 length = FieldInt(line.pipeMaxLength);
    if (length == 0)
        length = 1;
    const double multiplier = FieldFloat(line.multiplierValue);
    // Only the whole part of a multiplier above 1.01 counts, and the finite and range tests keep
    // NaN, infinity and huge values out of the conversion. Example: Qty 3, length 20, multiplier
    // 2.5 gives 3 x 20 x 2 = 120; with multiplier 1.0 it gives 3 x 20 x 1 = 60.
    const qint64 pieces = multiplier > 1.01 && std::isfinite(multiplier) && multiplier < 2147483648.0
                              ? qint64(std::trunc(multiplier))
                              : 1;
    return qint64(line.quantity()) * length * pieces;
}

QString Line(const OrderLine& line) {
    // A line break inside the part number would start a line of its own for the ordering system.
    QString partNumber = line.pentracPartName.trimmed();
    partNumber.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QString::number(Quantity(line)) + QLatin1Char(',') + partNumber;
}

QString DefaultFileName(const QString& bookFileName, const QDate& today) {
    // Drops the last four characters (".prb" in Acme.prb); a shorter name leaves nothing, so "abc"
    // gives "-03_15_25.CSV".
    const QString book = bookFileName.left(std::max<qsizetype>(0, bookFileName.size() - 4));
    return book + QLatin1Char('-') +
           today.toString(QStringLiteral("MM/dd/yy")).replace(QLatin1Char('/'), QLatin1Char('_')) +
           QStringLiteral(".CSV");
}

std::optional<QString> FilePath(const QString& folder, const QString& name) {
    QString fileName = name.trimmed();
    // Separators and NUL are removed so the name cannot reach another folder: "../x.csv" becomes
    // "..x.csv" inside the given folder.
    fileName.remove(QLatin1Char('/')).remove(QLatin1Char('\\')).remove(QChar(0));
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return std::nullopt;
    return WithTrailingBackslash(folder) + fileName;
}

QString ReplaceChar(const QString& typed) {
    const QString character = typed.trimmed().left(1);
    // Only the first character after trimming is looked at: " ab" gives "a", and ", x" gives ";".
    return character.isEmpty() || character == QLatin1String(",") ? QStringLiteral(";") : character;
}

} // namespace PoCsv

PoCsvSettings ReadPoCsvSettings(const SettingsStore& store) {
    const QString section = QStringLiteral("POExport");
    // Reading and writing both add the trailing separator and normalise the character, so a
    // hand-edited store still yields usable values.
    return {WithTrailingBackslash(store.text(section, QStringLiteral("Folder"))),
            PoCsv::ReplaceChar(store.text(section, QStringLiteral("ReplaceChar")))};
}

void WritePoCsvSettings(SettingsStore& store, const PoCsvSettings& settings) {
    const QString section = QStringLiteral("POExport");
    store.setText(section, QStringLiteral("Folder"), WithTrailingBackslash(settings.folder));
    store.setText(section, QStringLiteral("ReplaceChar"), PoCsv::ReplaceChar(settings.replaceChar));
}

PoCsvWritten WritePoCsv(QIODevice& device, const QList<OrderLine>& lines,
                        const std::function<void(const OrderLine&)>& progress) {
    PoCsvWritten written;
    bool ok = true;
    for (const OrderLine& line : lines) {
        if (progress)
            progress(line);
        const QByteArray bytes = ToWindows1252(PoCsv::Line(line)) + "\r\n";
        // Once a write falls short, ok stays false and the && skips every later write, while the
        // count still grows with each line.
        ok = ok && device.write(bytes) == bytes.size();
        ++written.lines;
    }
    written.ok = ok;
    return written;
}

PoCsvExport ExportPoCsv(Connection& book, const QString& path, const std::function<void(const OrderLine&)>& progress) {
    PoCsvExport result;
    const auto lines = ReadOrderLines(book, OrderSelection::NonZeroQty, QStringLiteral("PentracPartName"));
    if (!lines) {
        result.error = lines.error().message;
        result.errorCaption = QStringLiteral("Data problem");
        return result;
    }
    const auto notCreated = [&result, &path] {
        result.error = QStringLiteral("There was a problem trying to create ") + path +
                       QStringLiteral("\r\nMake sure it is not open by another application.");
        result.errorCaption = QStringLiteral("FILE NOT CREATED");
        return result;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notCreated();
    const PoCsvWritten written = WritePoCsv(file, *lines, progress);
    // Without commit the QSaveFile discards its temporary file, so a partly written CSV never
    // replaces the file already at path; lines stays 0 on every error.
    if (!written.ok || !file.commit())
        return notCreated();
    result.lines = written.lines;
    return result;
}
