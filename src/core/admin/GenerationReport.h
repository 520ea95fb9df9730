#pragma once

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include <mutex>

// The creation report of a generation run: a text file in the data folder, written line by line
// as the run goes on (a run that ends abruptly leaves the lines written so far), and kept in
// memory for the caller.
class GenerationReport {
public:
    // Makes the report file; false (see failure()) when it cannot be written.
    bool create(const QString& path);
    // Appends the line; the file is flushed at once. A failed write is remembered (ok()).
    void write(const QString& line);
    // Several companies are made at once: each line goes to the file as it happens (from any
    // thread), so that a run that ends abruptly names every book it replaced; record() keeps the
    // same line for the report in name order, which finish() writes over the file at the end.
    void journal(const QString& line);
    void record(const QString& line) { m_lines << line; }
    // Replaces the file by the lines in order (written whole beside it, then renamed), when lines
    // were journaled.
    void finish();

    QString path() const { return m_file.fileName(); }
    const QStringList& lines() const { return m_lines; }
    bool ok() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

private:
    void append(const QString& line);

    std::mutex m_mutex; // the file, written from several threads
    bool m_journaled = false;
    QFile m_file;
    QStringList m_lines;
    QString m_failure;
};

// The report of a run that starts on the date: "PRB Creation Report-yyyymmdd.TXT" in the folder,
// or with "(1)", "(2)" ... before ".TXT" when that name is taken.
QString CreationReportPath(const QString& dataFolder, const QDate& date);
