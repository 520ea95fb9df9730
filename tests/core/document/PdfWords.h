/*
 * Runs pdftotext with -bbox on a PDF and scans its XHTML output with a single pattern that matches
 * either a page opening tag or a whole word element. Page tags advance a running page counter, and
 * each word is stamped with that counter, so words come back in document order. PdfPageCount then
 * takes the highest page number found among the words.
 */
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// The words of a PDF with their boxes in points from the page's top left corner, as pdftotext
// finds them; pages count from 1.
struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    int page = 0;
};

inline QList<PdfWord> PdfWords(const QString& path) {
    QProcess process;
    // The "-" argument makes pdftotext write to standard output, which is read back below.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Waits at most a minute; whatever output has arrived by then is what gets parsed.
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // The first alternative only marks a page start; the second captures xMin, yMin, xMax and yMax
    // in groups 1 to 4 and the word text in group 5.
    static const QRegularExpression tag(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                       "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    // Starts at 0 so the first page tag makes it 1, giving page numbers that count from 1.
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        // Turns the XML escapes pdftotext writes back into plain characters.
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.append({text, match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                      match.captured(4).toDouble(), page});
    }
    return words;
}

// Returns the highest page that holds a word, so an empty list gives 0.
inline int PdfPageCount(const QList<PdfWord>& words) {
    int pages = 0;
    for (const PdfWord& word : words)
        pages = std::max(pages, word.page);
    return pages;
}
