#pragma once

#include <QString>
#include <QStringList>

#include <expected>

class SettingsStore;

// What the "Other Information" window adds to an order: the job name and PO number of its
// order line, and free text for material the price book does not hold (the non-stock section).
struct OtherInformation {
    QString jobName;  // at most JobNameLength characters
    QString poNumber; // at most PoNumberLength characters
    QStringList lines;
};

inline constexpr int JobNameLength = 30;
inline constexpr int PoNumberLength = 25;

// The job name and PO number of the current order (settings EmailJobName and EmailPoNumber).
OtherInformation CurrentJobInfo(const SettingsStore& store);
// Stores them trimmed and cut to their lengths, as the window's fields hold them.
void StoreJobInfo(SettingsStore& store, const QString& jobName, const QString& poNumber);

// The lines of a multi-line text: none for empty text; a final line break ends the last line
// and does not start another; CR LF, CR and LF all end a line.
QStringList TextLines(const QString& text);

// "SavedOtherInfo.txt" in the PO folder: the last text entered, kept for "Retrieve last entry".
QString SavedOtherInfoPath(const QString& poFolder);

// The saved lines (the file is UTF-8; a file that is not, from an older copy, is read as
// Windows-1252). The error is the message to show when the file cannot be read.
std::expected<QStringList, QString> ReadSavedOtherInfo(const QString& path);
inline const QString RetrieveFailureCaption = QStringLiteral("Retrieve failure");

// Replaces the saved file with the lines (CR LF line ends), through a temporary file so that a
// failed write keeps the previous text. No lines leave the file as it was. False when it could
// not be written.
bool SaveOtherInfo(const QString& path, const QStringList& lines);
