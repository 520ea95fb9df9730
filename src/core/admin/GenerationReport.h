#pragma once

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

// The creation report of a generation run: a text file in the data folder, written line by line
// as the run goes on (a run that ends abruptly leaves the lines written so far), and kept in
// memory for the caller.
class GenerationReport {
public:
    // Makes the report file; false (see failure()) when it cannot be written.
    bool create(const QString& path);
    // Appends the line; the file is flushed at once. A failed write is remembered (ok()).
    void write(const QString& line);

    QString path() const { return m_file.fileName(); }
    const QStringList& lines() const { return m_lines; }
    bool ok() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

private:
    QFile m_file;
    QStringList m_lines;
    QString m_failure;
};

// The report of a run that starts on the date: "PRB Creation Report-yyyymmdd.TXT" in the folder,
// or with "(1)", "(2)" ... before ".TXT" when that name is taken.
QString CreationReportPath(const QString& dataFolder, const QDate& date);
