/*
 * Tests PageWriter by writing PDFs into one temporary directory and reading them back with
 * pdftotext (through PdfWords) or pdffonts. Expected positions are given in inches and converted
 * to points through Pt. QTest runs the slots in the order they are declared, and
 * onlyCompleteDocumentsAppear depends on that order: its directory listing must strip out the
 * files the three earlier tests left there.
 */
#include "PdfWords.h"

#include "document/PageWriter.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Points per inch. Tabs and margins are in inches while pdftotext reports points, so 2.75 in
// becomes 198 pt.
constexpr double Pt = 72.0;

// Keeps exact text matches only, in document order.
QList<PdfWord> wordsNamed(const QList<PdfWord>& words, const QString& text) {
    QList<PdfWord> found;
    for (const PdfWord& word : words) {
        if (word.text == text)
            found << word;
    }
    return found;
}

} // namespace

class TestPageWriter : public QObject {
    Q_OBJECT

private:
    // One directory is shared by every test and removed together with the test object.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Rows flow onto new pages under the header, above the footer, none lost or repeated;
    // right-aligned cells end at their tab's right edge.
    void rowsBreakAcrossPages() {
        PageWriter writer;
        // Runs on each page; the test expects one "Heading" per page.
        writer.setHeader([](PageWriter& w) {
            w.setFont(PageFont::arial(14, true));
            w.print(w.leftMargin(), QStringLiteral("Heading"));
            w.newLine(2);
        });
        writer.setFooter([](PageWriter& w) {
            w.setFont(PageFont::arial(6));
            w.print(w.rightMargin(), QStringLiteral("Sheet ") + QString::number(w.pageNumber()), TabAlign::Right);
        });
        QVERIFY(writer.begin(path(QStringLiteral("rows.pdf"))));
        writer.setFont(PageFont::arial(10, true));
        // The first tab starts at 0.25 in and is 1.0 in wide, so the right-aligned second tab
        // spans 1.25 to 2.75 in, and amounts must end at 198 pt.
        writer.setTabs(TabSet(0.25).add(1.0).add(1.5, TabAlign::Right));
        for (int row = 0; row < 200; ++row)
            writer.printRow({QStringLiteral("item%1").arg(row), QStringLiteral("%1.00").arg(row)});
        // Read before finish, while it still holds the number of the last page.
        const int pages = writer.pageNumber();
        QVERIFY(writer.finish());

        const QList<PdfWord> words = PdfWords(path(QStringLiteral("rows.pdf")));
        QCOMPARE(PdfPageCount(words), pages);
        QVERIFY(pages >= 3);
        QCOMPARE(wordsNamed(words, QStringLiteral("Heading")).size(), pages);
        QCOMPARE(wordsNamed(words, QStringLiteral("Sheet")).size(), pages);
        // next is the row index expected next. Each row must land either on a later page or lower
        // on the same page.
        int next = 0;
        double lastY = 0;
        int lastPage = 1;
        // Only "item" words are rows, and each must end above 11 − 0.5 − 0.2 = 10.3 in (741.6 pt),
        // allowing 1 pt of slack.
        for (const PdfWord& word : words) {
            if (!word.text.startsWith(QLatin1String("item")))
                continue;
            QCOMPARE(word.text, QStringLiteral("item%1").arg(next++));
            QVERIFY(word.page > lastPage || word.yMin > lastY);
            lastPage = word.page;
            lastY = word.yMin;
            // Above the footer band and the bottom margin.
            QVERIFY(word.yMax < (11.0 - 0.5 - 0.2) * Pt + 1);
        }
        // All 200 rows appear once each and in order, so none is lost or repeated.
        QCOMPARE(next, 200);
        for (const PdfWord& amount :
             wordsNamed(words, QStringLiteral("150.00")) + wordsNamed(words, QStringLiteral("7.00")))
            QVERIFY2(qAbs(amount.xMax - 2.75 * Pt) < 1.0, qPrintable(QString::number(amount.xMax)));
    }

    // A text too wide for its tab shrinks or wraps inside it; the next row starts below the
    // wrapped lines.
    void wideTextsStayInTheirTabs() {
        PageWriter writer;
        QVERIFY(writer.begin(path(QStringLiteral("wide.pdf"))));
        writer.setFont(PageFont::arial(10, true));
        // The tabs span 0.25–1.25 (wrap), 1.25–1.75 (shrink) and 1.75–2.45 in (right-aligned,
        // shrink).
        writer.setTabs(TabSet(0.25)
                           .add(1.0, TabAlign::Left, TabFit::Wrap)
                           .add(0.5, TabAlign::Left, TabFit::Shrink)
                           .add(0.7, TabAlign::Right, TabFit::Shrink));
        // The tab character inside the first cell comes out as a word break, as the join at 163
        // expects.
        writer.printRow({QStringLiteral("GROOVED COUPLING FLEXIBLE STYLE 77 WITH\tGASKET"),
                         QStringLiteral("PARTNAME-12"), QStringLiteral("$123,456.78")});
        writer.printRow({QStringLiteral("NEXT"), QString(), QString()});
        QVERIFY(writer.finish());

        const QList<PdfWord> words = PdfWords(path(QStringLiteral("wide.pdf")));
        QStringList wrapped;
        double lowest = 0;
        QSet<int> lines;
        // Every word other than the two fixed cells and NEXT must belong to the wrapped cell.
        for (const PdfWord& word : words) {
            if (word.text == QLatin1String("PARTNAME-12")) {
                QVERIFY(word.xMin >= 1.25 * Pt - 0.5 && word.xMax <= 1.75 * Pt + 0.5);
            } else if (word.text == QLatin1String("$123,456.78")) {
                // Right-aligned text must end within 1 pt of 2.45 in, which is 176.4 pt.
                QVERIFY(word.xMin >= 1.75 * Pt - 0.5 && qAbs(word.xMax - 2.45 * Pt) < 1.0);
            } else if (word.text != QLatin1String("NEXT")) {
                wrapped << word.text;
                QVERIFY2(word.xMin >= 0.25 * Pt - 0.5 && word.xMax <= 1.25 * Pt + 0.5, qPrintable(word.text));
                lowest = std::max(lowest, word.yMax);
                // Distinct rounded tops count the wrapped lines; at least 3 are required.
                lines.insert(qRound(word.yMin));
            }
        }
        QCOMPARE(wrapped.join(QLatin1Char(' ')), QStringLiteral("GROOVED COUPLING FLEXIBLE STYLE 77 WITH GASKET"));
        QVERIFY(lines.size() >= 3);
        QVERIFY(wordsNamed(words, QStringLiteral("NEXT")).first().yMin > lowest);
    }

    // A text of any length makes a row no taller than a page: it is cut after a dozen lines.
    void endlessTextIsCut() {
        PageWriter writer;
        const QString file = path(QStringLiteral("endless.pdf"));
        QVERIFY(writer.begin(file));
        writer.setFont(PageFont::arial(10, true));
        writer.setTabs(TabSet(0.25).add(1.0, TabAlign::Left, TabFit::Wrap));
        // About 25,000 characters, far more than a page could hold.
        writer.printRow({QStringLiteral("WORD ").repeated(5000)});
        writer.printRow({QStringLiteral("AFTER")});
        // The row is cut rather than broken onto another page.
        QCOMPARE(writer.pageNumber(), 1);
        QVERIFY(writer.finish());
        const QList<PdfWord> words = PdfWords(file);
        QCOMPARE(PdfPageCount(words), 1);
        QVERIFY(words.size() < 100);
        // The second-to-last word ends the cut row with "..."; the last word is the following row.
        QVERIFY(words.at(words.size() - 2).text.endsWith(QLatin1String("...")));
        QCOMPARE(words.last().text, QStringLiteral("AFTER"));
        // The following row must end above 10.5 in, which is 756 pt.
        QVERIFY(words.last().yMax < 10.5 * Pt);
    }

    // The document takes its name only when complete: a cancelled one leaves the earlier file
    // alone and no temporary file behind.
    void onlyCompleteDocumentsAppear() {
        PageWriter writer;
        // begin fails when the target folder does not exist.
        QVERIFY(!writer.begin(path(QStringLiteral("missing/folder/x.pdf"))));

        const QString target = path(QStringLiteral("kept.pdf"));
        // A marker file lets the test show that a cancelled write leaves it untouched.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        QVERIFY(writer.begin(target));
        writer.print(1, QStringLiteral("unfinished"));
        writer.cancel();
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
        kept.close();

        // The same writer is used again after cancel.
        QVERIFY(writer.begin(target));
        writer.print(1, QStringLiteral("finished"));
        QVERIFY(writer.finish());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().startsWith("%PDF"));
        // Only kept.pdf may remain once the earlier tests' files are taken out of the list, so no
        // temporary file is left behind.
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        files.removeAll(QStringLiteral("rows.pdf"));
        files.removeAll(QStringLiteral("wide.pdf"));
        files.removeAll(QStringLiteral("endless.pdf"));
        QCOMPARE(files, QStringList{QStringLiteral("kept.pdf")});
    }

    // Both weights are used, so pdffonts must list both of them, and each as embedded.
    void fontsAreEmbedded() {
        PageWriter writer;
        const QString file = path(QStringLiteral("fonts.pdf"));
        QVERIFY(writer.begin(file));
        writer.setFont(PageFont::arial(10, true));
        writer.print(1, QStringLiteral("Bold"));
        writer.setFont(PageFont::arial(10));
        writer.newLine();
        writer.print(1, QStringLiteral("Regular"));
        QVERIFY(writer.finish());
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {file});
        QVERIFY(fonts.waitForFinished(60000));
        // mid(2) drops the two header lines of the table pdffonts prints.
        const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n')).mid(2);
        QStringList names;
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            const QStringList columns = line.simplified().split(QLatin1Char(' '));
            // Keeps the text after the last '+', which drops the subset prefix from the font name.
            names << columns.first().section(QLatin1Char('+'), -1);
            QVERIFY2(line.contains(QLatin1String(" yes ")), qPrintable(line)); // embedded
        }
        names.sort();
        // The test expects PageFont::arial to come out as LiberationSans in the file.
        QCOMPARE(names, (QStringList{QStringLiteral("LiberationSans"), QStringLiteral("LiberationSans-Bold")}));
    }
};

QTEST_MAIN(TestPageWriter)
#include "tst_PageWriter.moc"
