#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A text file as the programs that read our exports expect it: Windows-1252, lines ending in CR LF.
// It is written under a temporary name and takes its own name only when commit() succeeds, so a
// failed run never leaves a half-written file in place of the last good one.
class AnsiTextFile {
public:
    explicit AnsiTextFile(const QString& path);

    bool open();
    void writeLine(QStringView line);
    // Writes what is buffered and puts the file in place; false when anything failed.
    bool commit();

private:
    void flush();

    QSaveFile m_file;
    QString m_pending;
    bool m_failed = false;
};
