/*
 * Keeps the job name and PO number in the settings store, and the free text of the
 * other-information window in a file in the PO folder. StoreJobInfo cuts and trims both values,
 * then syncs at once. ReadSavedOtherInfo and SaveOtherInfo read and replace SavedOtherInfo.txt,
 * and reading splits the text with the TextLines rules.
 */
#include "OtherInformation.h"

#include "app/SettingsStore.h"
#include "shared/Windows1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString S = Section::Settings;

// Far more than anyone types into the window; a larger file is not ours.
constexpr qint64 LargestSavedFile = 4 * 1024 * 1024;

QString readFailure() {
    return QStringLiteral("Problem encountered trying open \"Extra Info\" file.");
}

} // namespace

OtherInformation CurrentJobInfo(const SettingsStore& store) {
    OtherInformation info;
    info.jobName = store.text(S, QStringLiteral("EmailJobName"));
    info.poNumber = store.text(S, QStringLiteral("EmailPoNumber"));
    return info;
}

void StoreJobInfo(SettingsStore& store, const QString& jobName, const QString& poNumber) {
    // The value is cut before it is trimmed, so a 35-character name keeps its first 30 characters
    // and then loses any spaces at the cut's end.
    store.setText(S, QStringLiteral("EmailJobName"), jobName.left(JobNameLength).trimmed());
    store.setText(S, QStringLiteral("EmailPoNumber"), poNumber.left(PoNumberLength).trimmed());
    store.sync();
}

QStringList TextLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // "a\r\nb\r\n" becomes "a\nb\n" and splits into a, b and an empty last item, which is dropped;
    // "a\n\nb" keeps its empty middle line.
    if (normalised.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

QString SavedOtherInfoPath(const QString& poFolder) {
    return poFolder + QStringLiteral("SavedOtherInfo.txt");
}

std::expected<QStringList, QString> ReadSavedOtherInfo(const QString& path) {
    QFile file(path);
    // The file is replaced later; a read-only copy would make that fail.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Files over 4 MiB are refused before readAll, so such a file is never loaded whole.
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestSavedFile)
        return std::unexpected(readFailure());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(readFailure());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are decoded again, whole, as Windows-1252 instead of being
    // reported as an error.
    if (utf8.hasError())
        text = FromWindows1252(bytes);
    return TextLines(text);
}

bool SaveOtherInfo(const QString& path, const QStringList& lines) {
    // Returns true without touching the file, so an empty window never erases the last saved
    // entry.
    if (lines.isEmpty())
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
    return file.commit();
}
