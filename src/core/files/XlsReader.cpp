/*
 * Reads .xls workbooks in two layers. ReadXlsInThisProcess uses FreeXL to load the first worksheet
 * into a SpreadsheetSheet and adds a warning for the formula cells FreeXL leaves empty. ReadXls
 * runs a separate reader program on the file and rebuilds its result from standard output.
 * EncodeXlsResult and DecodeXlsResult share a tagged binary form for that result, and the decoder
 * rechecks every index, length and sheet size limit, so a result arriving over the pipe meets the
 * same limits as an in-process read.
 */
#include "files/XlsReader.h"

#include "files/XlsFormulaCells.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <freexl.h>

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("The spreadsheet \"%1\" cannot be read: %2.").arg(QDir::toNativeSeparators(path), reason);
}

class FreeXlHandle {
public:
    FreeXlHandle() = default;
    ~FreeXlHandle() { freexl_close(m_handle); } // also after a failed open, as FreeXL asks
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;
    // Hands freexl_open the address of the stored handle, so the destructor closes whatever it
    // receives.
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QString CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SpreadsheetNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // Dates and times are taken as the text FreeXL gives them; a null text pointer yields an
        // empty cell.
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        // Empty and unknown cell types give empty text, which the grid builder ignores.
        return QString();
    }
}

QString CellName(int row, int column) {
    QString letters;
    // Bijective base-26 letters: column 27 (from 0) gives n = 28, which yields 'B' and then n = 1,
    // which yields 'A', making "AB". Row 0 gives "1".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

std::expected<SpreadsheetSheet, QString> ReadXlsInThisProcess(const QString& path) {
    if (!QFile::exists(path))
        return std::unexpected(Failure(path, QStringLiteral("the file does not exist")));
    FreeXlHandle handle;
    if (freexl_open(QFile::encodeName(path).constData(), handle.out()) != FREEXL_OK)
        return std::unexpected(Failure(path, QStringLiteral("it is not a valid .xls file")));

    unsigned int info = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return std::unexpected(Failure(path, QStringLiteral("it is protected with a password")));
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0 ||
        freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK)
        return std::unexpected(QStringLiteral("A worksheet could not be found in the spreadsheet."));

    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(handle.get(), &rowCount, &columnCount) != FREEXL_OK)
        return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
    // FreeXL has already made room for every cell of the sheet's stated dimensions; they are its used range.
    if (rowCount > static_cast<unsigned>(kSpreadsheetMaxRows))
        return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
    // The row test comes first, so a stated row count beyond what a worksheet can have is called
    // damage rather than size.
    if (const QString problem = SheetSizeProblem(rowCount, columnCount); !problem.isEmpty())
        return std::unexpected(Failure(path, problem));

    SpreadsheetGridBuilder grid;
    for (unsigned int row = 0; row < rowCount; ++row) {
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue cell;
            // Any unreadable cell fails the whole read rather than leaving a gap.
            if (freexl_get_cell_value(handle.get(), row, column, &cell) != FREEXL_OK)
                return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
            // Row numbers fit in int because they were bounded by kSpreadsheetMaxRows above.
            grid.set(static_cast<int>(row), column, CellText(cell));
        }
    }

    SpreadsheetSheet sheet;
    sheet.rows = grid.take();
    // FreeXL leaves formula cells empty without saying so; find them in the file itself.
    const QList<XlsCell> formulas = FindXlsFormulaCells(path);
    if (!formulas.isEmpty()) {
        QStringList names;
        // At most ten cell names are listed: with 12 formula cells, the message counts 12 and
        // names the first ten followed by "...".
        for (qsizetype i = 0; i < formulas.size() && i < 10; ++i)
            names << CellName(formulas[i].row, formulas[i].column);
        if (formulas.size() > 10)
            names << QStringLiteral("...");
        sheet.warnings << QStringLiteral("%1 cells of the worksheet hold formulas, which cannot be read from an .xls "
                                         "file; they were taken as empty (%2). Save the workbook as .xlsx to read "
                                         "them.")
                              .arg(formulas.size())
                              .arg(names.join(QStringLiteral(", ")));
    }
    return sheet;
}

namespace {

// The result on the helper's output: a tag, then for a sheet every non-empty cell (row, column, text) and the
// warnings, closed by an end mark; for a failure the message. Numbers are 32-bit little-endian, texts UTF-8 after
// their length.
constexpr quint32 kResultTag = 0x31584c48; // "HLX1"
// Item values are written as single bytes; any other byte ends decoding as unreadable.
enum class Item : quint8 { Cell = 1, Warning = 2, End = 3, Failed = 4 };

void PutNumber(QByteArray& out, quint32 value) {
    // Numbers go out little-endian whatever the machine's byte order, to match ResultReader.
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void PutText(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    PutNumber(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
}

// Reads the result front to back; every read is checked against what is left.
class ResultReader {
public:
    explicit ResultReader(const QByteArray& bytes)
        : m_bytes(bytes) {}
    bool atEnd() const { return m_at == m_bytes.size(); }
    bool number(quint32* value) {
        if (m_bytes.size() - m_at < qsizetype{sizeof(quint32)})
            return false;
        *value = qFromLittleEndian<quint32>(m_bytes.constData() + m_at);
        m_at += sizeof(quint32);
        return true;
    }
    bool item(Item* value) {
        if (atEnd())
            return false;
        *value = static_cast<Item>(m_bytes[m_at++]);
        return true;
    }
    bool text(QString* value) {
        quint32 size = 0;
        // The stated length must fit in what is left, so a length near 2^32 from a damaged stream
        // fails instead of reading on.
        if (!number(&size) || size > static_cast<quint64>(m_bytes.size() - m_at))
            return false;
        *value = QString::fromUtf8(m_bytes.constData() + m_at, static_cast<qsizetype>(size));
        m_at += static_cast<qsizetype>(size);
        return true;
    }

private:
    // Holds a reference, so the byte array must outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

} // namespace

QByteArray EncodeXlsResult(const std::expected<SpreadsheetSheet, QString>& result) {
    QByteArray out;
    PutNumber(out, kResultTag);
    if (!result) {
        out.append(static_cast<char>(Item::Failed));
        PutText(out, result.error());
        return out;
    }
    for (qsizetype row = 0; row < result->rows.size(); ++row) {
        const QStringList& cells = result->rows[row];
        for (qsizetype column = 0; column < cells.size(); ++column) {
            // Empty cells are not sent; the decoder's grid restores the padding from the positions
            // of the cells that are sent.
            if (cells[column].isEmpty())
                continue;
            out.append(static_cast<char>(Item::Cell));
            PutNumber(out, static_cast<quint32>(row));
            PutNumber(out, static_cast<quint32>(column));
            PutText(out, cells[column]);
        }
    }
    for (const QString& warning : result->warnings) {
        out.append(static_cast<char>(Item::Warning));
        PutText(out, warning);
    }
    // End closes a sheet; the decoder treats output that stops before it as unusable.
    out.append(static_cast<char>(Item::End));
    return out;
}

std::expected<SpreadsheetSheet, QString> DecodeXlsResult(const QString& path, const QByteArray& bytes) {
    const auto unreadable = [&path] {
        return std::unexpected(Failure(path, QStringLiteral("the .xls reader gave no usable result")));
    };
    ResultReader in(bytes);
    quint32 tag = 0;
    // Output without the tag, such as stray text from the reader program, is rejected before any
    // item is read.
    if (!in.number(&tag) || tag != kResultTag)
        return unreadable();
    SpreadsheetGridBuilder grid;
    SpreadsheetSheet sheet;
    Item item{};
    while (in.item(&item)) {
        QString text;
        switch (item) {
        case Item::Cell: {
            quint32 row = 0;
            quint32 column = 0;
            // Positions are bounded before the int casts, and the size limits are checked after
            // every cell, so an oversized result is refused as soon as it crosses them.
            if (!in.number(&row) || !in.number(&column) || !in.text(&text) ||
                row >= static_cast<quint32>(kSpreadsheetMaxRows) ||
                column >= static_cast<quint32>(kSpreadsheetMaxColumns))
                return unreadable();
            grid.set(static_cast<int>(row), static_cast<int>(column), text);
            if (const QString problem = grid.sizeProblem(); !problem.isEmpty())
                return std::unexpected(Failure(path, problem));
            break;
        }
        case Item::Warning:
            // More than 100 warnings is taken as a damaged result.
            if (!in.text(&text) || sheet.warnings.size() >= 100)
                return unreadable();
            sheet.warnings << text;
            break;
        case Item::Failed:
            // A failure must carry a message and be the last item.
            if (!in.text(&text) || text.isEmpty() || !in.atEnd())
                return unreadable();
            return std::unexpected(text);
        case Item::End:
            if (!in.atEnd())
                return unreadable();
            sheet.rows = grid.take();
            return sheet;
        default:
            return unreadable();
        }
    }
    // Items that run out without End or Failed, as when the reader was cut off, are unusable.
    return unreadable();
}

QString XlsReaderPath() {
    // Beside the program in a build; an installed copy keeps the helper in libexec/halvorn-pricing.
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString beside = programs.filePath(QLatin1String(kXlsReaderProgram));
    // The copy beside the program wins. If neither copy is executable, the path beside the program
    // is returned so the error message names it.
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString installed = QDir::cleanPath(
        programs.filePath(QStringLiteral("../libexec/halvorn-pricing/") + QLatin1String(kXlsReaderProgram)));
    return QFileInfo(installed).isExecutable() ? installed : beside;
}

std::expected<SpreadsheetSheet, QString> ReadXls(const QString& path) {
    return ReadXlsWith(XlsReaderPath(), path);
}

std::expected<SpreadsheetSheet, QString> ReadXlsWith(const QString& reader, const QString& path) {
    if (!QFile::exists(path))
        return std::unexpected(Failure(path, QStringLiteral("the file does not exist")));
    if (!QFileInfo(reader).isExecutable())
        return std::unexpected(Failure(
            path,
            QStringLiteral("the .xls reader \"%1\" is missing beside the program").arg(QFileInfo(reader).fileName())));

    QProcess process;
    process.setProgram(reader);
    // The absolute path keeps the argument valid whatever the reader's working directory is.
    process.setArguments({QFileInfo(path).absoluteFilePath()});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // what FreeXL says goes where ours goes
    // Standard input is the null device, so the reader can never wait on input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return std::unexpected(Failure(path, QStringLiteral("the .xls reader could not be started")));
    // On timeout the reader is killed and waited for, so the process has ended before the function
    // returns.
    if (!process.waitForFinished(kXlsReaderTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::unexpected(Failure(
            path, QStringLiteral("the .xls reader did not finish within %1 minutes").arg(kXlsReaderTimeoutMs / 60000)));
    }
    // A crash or a non-zero exit code is put down to the file, with advice to convert it.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::unexpected(Failure(path, QStringLiteral("it made the .xls reader stop, so it may be damaged; open "
                                                            "it in a spreadsheet program and save it as .xlsx to read "
                                                            "it")));
    // Only a normal exit with code 0 reaches decoding, and its output still has to pass
    // DecodeXlsResult's checks.
    return DecodeXlsResult(path, process.readAllStandardOutput());
}
