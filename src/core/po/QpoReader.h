#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Connection;
class QIODevice;

// Reading a QPO file back: its lines, one at a time and of bounded length whatever the file
// holds, and the fields of its item lines at their fixed reading positions.
class QpoLineReader {
public:
    explicit QpoLineReader(QIODevice& device)
        : m_device(device) {}

    // The next line without its end (CR LF, LF or CR); false at the end of the file. Only the
    // first KeptLength characters of a longer line are kept; the rest is skipped.
    bool next(QString& line);

    static constexpr int KeptLength = 4096;

private:
    bool fill();
    QString textOf(QByteArray& bytes);

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    bool m_first = true;
};

// The fields of an item line, each trimmed. Each field takes the written column and the blank
// after it: widths 9, 19, 13, 13, 23, 7, 51 and 21 from column 1. A short line gives empty fields.
struct QpoItem {
    QString quantity;
    QString partNumber;
    QString price;
    QString extended;
    QString sizes;
    QString finish;
    QString desc;
    QString listNo;
};
QpoItem ReadQpoItem(const QString& line);

// The whole number added for an item's quantity text: the number truncated toward zero ("2.7"
// gives 2; text that is no number gives 0).
double QpoQuantity(const QString& text);

// What reading a file into the book did.
struct QpoAddResult {
    enum class Status {
        Missing,    // no such file, or it could not be opened
        NotAnOrder, // the first non-blank line is not the title
        NoHeading,  // the title, but no column heading line: nothing added
        Read,       // the heading was found; the items after it were read
        NotSaved,   // the heading was found but the quantities could not be written
    };
    Status status = Status::Missing;
    int added = 0;            // item lines whose quantity went to a part
    QStringList unknownItems; // "sizes description" of the lines whose part was not found
    int unknownNotListed = 0; // further unknown lines beyond MostListedUnknown
    // "sizes description (quantity "text")" of the lines whose part was found but whose
    // quantity could not be added: no number, or a sum beyond what the field holds.
    QStringList notAddedItems;
    int notAddedNotListed = 0;
    QString error; // the engine's message with NotSaved

    bool headingFound() const { return status == Status::Read || status == Status::NotSaved; }
    int notAdded() const { return int(notAddedItems.size()) + notAddedNotListed; }
    static constexpr int MostListedUnknown = 1000;
};

// Adds the quantities of the file's item lines to the book's parts, in one transaction. A line
// names its part by list number and the part number of the file's system (Pentrac unless the
// heading says Zorvan) together; a line whose quantity cannot be added is skipped and told.
// Nothing in the book changes unless the heading was found.
QpoAddResult AddQuantitiesFromQpo(Connection& book, const QString& path);
