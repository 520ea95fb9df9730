/*
 * Writes a generation run's report to a text file line by line, flushing each line as it is
 * written. Lines passed to write are also kept in memory. Once a journal line has been added,
 * finish rewrites the file with only the kept write lines, through QSaveFile. The first failed
 * write is remembered in m_failure.
 */
#include "admin/GenerationReport.h"

#include "shared/SystemServices.h"

#include <QFileInfo>
#include <QSaveFile>

bool GenerationReport::create(const QString& path) {
    m_file.setFileName(path);
    // NewOnly: a report of another run started at the same moment is never written over.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
        m_failure = QStringLiteral("Cannot write the report ") + path + QStringLiteral(": ") + m_file.errorString();
        return false;
    }
    return true;
}

void GenerationReport::write(const QString& line) {
    m_lines << line;
    const std::lock_guard lock(m_mutex);
    append(line);
}

// Journal lines go only to the file, not to m_lines, so a successful finish drops them.
void GenerationReport::journal(const QString& line) {
    const std::lock_guard lock(m_mutex);
    m_journaled = true;
    append(line);
}

void GenerationReport::finish() {
    const std::lock_guard lock(m_mutex);
    // Without journal lines, the file already holds just the write lines and is left as it is.
    if (!m_journaled || !m_file.isOpen())
        return;
    const QString path = m_file.fileName();
    QSaveFile ordered(path);
    QByteArray bytes;
    for (const QString& line : std::as_const(m_lines))
        bytes += line.toUtf8() + '\n';
    // A report that cannot be put in order stays as it was written, with every line.
    if (!ordered.open(QIODevice::WriteOnly) || ordered.write(bytes) != bytes.size() || !ordered.commit())
        return;
    // m_file is closed only after the rewrite has been committed, so the file stays open when the
    // rewrite fails.
    m_file.close();
}

void GenerationReport::append(const QString& line) {
    if (!m_file.isOpen())
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        // Only the first failure is kept; later ones leave the message unchanged.
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("Cannot write the report ") + m_file.fileName() + QStringLiteral(": ") +
                        m_file.errorString();
    }
}

QString CreationReportPath(const QString& dataFolder, const QDate& date) {
    const QString stem = WithTrailingBackslash(dataFolder) + QStringLiteral("PRB Creation Report-") +
                         date.toString(QStringLiteral("yyyyMMdd"));
    QString path = stem + QStringLiteral(".TXT");
    // Tries the plain name, then "(1)", "(2)" and so on until a name is free. This only checks the
    // names, so create's NewOnly is what stops two runs from sharing a file.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('(') + QString::number(n) + QStringLiteral(").TXT");
    return path;
}
