#pragma once

#include "OrderLines.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Connection;
class QIODevice;
class SettingsStore;

// The PO as a CSV file for the distributor's ordering system: one line per ordered part, the
// quantity to order and the part number, no heading and no quoting, CR LF line ends.
namespace PoCsv {

// The quantity to order: Qty x L x M, where L is the pipe length in whole feet (1 when it is
// zero or unreadable) and M the whole part of a multiplier above 1.01 (otherwise 1). Pipe is
// thus ordered in feet and a strut of multiplier 2.5 in pairs.
qint64 Quantity(const OrderLine& line);

// "quantity,part number" for one ordered part.
QString Line(const OrderLine& line);

// "Acme-03_15_25.CSV" for the book Acme.prb on 15 March 2025.
QString DefaultFileName(const QString& bookFileName, const QDate& today);

// The characters the file name field refuses.
inline const QString RefusedNameCharacters = QStringLiteral("/\\*.?");

// The file's path in the folder; nothing when the name would not make a file of that folder.
std::optional<QString> FilePath(const QString& folder, const QString& name);

// The replacement character as it is kept: blank or "," become ";", longer text its first
// character.
QString ReplaceChar(const QString& typed);

} // namespace PoCsv

// The settings of the CSV window (section POExport).
struct PoCsvSettings {
    QString folder; // with a trailing separator
    QString replaceChar;
};
PoCsvSettings ReadPoCsvSettings(const SettingsStore& store);
void WritePoCsvSettings(SettingsStore& store, const PoCsvSettings& settings);

struct PoCsvWritten {
    int lines = 0;
    bool ok = false; // every byte reached the device
};

// Writes the lines of the ordered parts (every quantity other than zero, by part number).
// progress(line) runs before each line.
PoCsvWritten WritePoCsv(QIODevice& device, const QList<OrderLine>& lines,
                        const std::function<void(const OrderLine&)>& progress = {});

// What creating the file came to: the error is the message to show, empty when it went well.
struct PoCsvExport {
    int lines = 0;
    QString error;
    QString errorCaption;
};

// Reads the order from the book and writes the file at path, which appears complete or not at
// all (an existing file stays as it was on failure).
PoCsvExport ExportPoCsv(Connection& book, const QString& path,
                        const std::function<void(const OrderLine&)>& progress = {});
