/*
 * Tests the error-message filter. Decide maps a message plus quiet mode, custom-message mode, the
 * custom text and the books folder to a FilterDecision of kind, text and caption. Filter takes
 * those inputs from App() and sets errorFlag. Handle acts on the decision through the scripted
 * prompter, or through a presenter installed with SetPresenter. The table-driven test fixes which
 * rule wins when several match, and how the typed value is read back out of integer-conversion
 * messages.
 */
#include "TestEnvironment.h"
#include "app/AppState.h"
#include "app/ExcDialogFilter.h"
#include "shared/QuietConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using Kind = FilterDecision::Kind;

// Registers Kind so it can be a QTest data column and be compared in QCOMPARE.
Q_DECLARE_METATYPE(FilterDecision::Kind)

class TestErrorFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void filterReadsProgramStateAndSetsFlag();
    void handleShowsMessagesThroughPrompter();
    void quietConversionShowsNothingAndWritesNoLog();
    void errorWhileShowingIsNotShownAgain();
};

// Each row gives a message and the filter inputs, then the expected kind, text and caption. An
// empty text and caption go with Nothing and Report.
void TestErrorFilter::rules_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("customMode");
    QTest::addColumn<QString>("prbFolder");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");

    // A null folder stands for no books folder; it must never be taken as a network path.
    const QString noFolder;
    const QString custom = QStringLiteral("Please choose a folder you can write to");
    const QString validDate =
        QStringLiteral("Please enter a Valid date or use the selection options on the Down arrow of the calendar");
    const QString invalidInput = QStringLiteral("Invalid Input");
    const QString network = QStringLiteral(
        "A problem was encountered working with a file on the Network.  Please close your work and try again.");
    const QString missingTable = QStringLiteral("The Microsoft Jet database engine cannot find the input table or "
                                                "query 'Parts'.  Make sure it exists.");

    // Order of the rules: earlier ones win.
    QTest::newRow("CMSDB before everything")
        << "CMSDB lock failed" << true << true << noFolder << Kind::Nothing << QString() << QString();
    // With both quiet and custom mode on, quiet wins and nothing is shown.
    QTest::newRow("quiet before custom") << "Invalid Date" << true << true << noFolder << Kind::Nothing << QString()
                                         << QString();
    QTest::newRow("quiet hides unexpected")
        << "Access violation" << true << false << noFolder << Kind::Nothing << QString() << QString();
    // Custom mode replaces any message with the custom text passed in rules(), under the caption
    // "INVALID".
    QTest::newRow("custom message") << "File access denied" << false << true << noFolder << Kind::Message << custom
                                    << "INVALID";
    QTest::newRow("access denied") << "Cannot create file. File access denied" << false << false << noFolder
                                   << Kind::Message << "Please check the Security Permissions for this User"
                                   << "File Write access denied";
    // This message is dropped even when not quiet.
    QTest::newRow("row not located") << "Row cannot be located for updating. Some values may have been changed" << false
                                     << false << noFolder << Kind::Nothing << QString() << QString();
    QTest::newRow("invalid date") << "'13/45/24' is not a valid date: Invalid Date" << false << false << noFolder
                                  << Kind::Message << validDate << "Not a valid date";
    // The match is case-sensitive, so "invalid date" in lower case falls through to Report.
    QTest::newRow("contains is case-sensitive")
        << "invalid date" << false << false << noFolder << Kind::Report << QString() << QString();
    QTest::newRow("floating point") << "'1,2.x' is not a valid floating point value for field 'Price'" << false << false
                                    << noFolder << Kind::Message << "Please enter a Valid number"
                                    << "Not a valid entry";
    QTest::newRow("out of resources") << "EOutOfResources: Out of system resources" << false << false << noFolder
                                      << Kind::ErrorBox << "Low Resources or not enough available Windows handles"
                                      << "Please restart your computer and limit opening other applications";
    QTest::newRow("printer") << "Invalid Printer - no default printer" << false << false << noFolder << Kind::ErrorBox
                             << "Windows is not recognizing the default printer"
                             << "Please restart your computer and try again";

    // Integer fields: the typed text is read back from the message.
    QTest::newRow("plus sign") << "'3+' is not a valid integer value for field 'Qty'" << false << false << noFolder
                               << Kind::ErrorBox
                               << "You can only include a + symbol at the beginning of a numeric input."
                               << invalidInput;
    // The value is read back from between the quotes: '12.5' gives "12.5 is not a proper numeric
    // input." A trailing plus sign gets its own message instead.
    QTest::newRow("decimal in integer") << "'12.5' is not a valid integer value for field 'Qty'" << false << false
                                        << noFolder << Kind::ErrorBox << "12.5 is not a proper numeric input."
                                        << invalidInput;
    QTest::newRow("fraction and sign") << "'-1/2' is not a valid integer value for field 'Qty'" << false << false
                                       << noFolder << Kind::ErrorBox << "-1/2 is not a proper numeric input."
                                       << invalidInput;
    // Collecting the value stops at the letter, so 'x12' names only "12".
    QTest::newRow("letters stop collecting")
        << "'x12' is not a valid integer value for field 'Qty'" << false << false << noFolder << Kind::ErrorBox
        << "12 is not a proper numeric input." << invalidInput;
    // Without a number at its end the quoted text is named whole, so the user sees what was refused.
    QTest::newRow("nothing numeric") << "'abc' is not a valid integer value for field 'Qty'" << false << false
                                     << noFolder << Kind::ErrorBox << "abc is not a proper numeric input."
                                     << invalidInput;
    // With nothing before the phrase, the named value is empty and the text starts with a space.
    QTest::newRow("phrase at the start") << " is not a valid integer value for field 'Qty'" << false << false
                                         << noFolder << Kind::ErrorBox << " is not a proper numeric input."
                                         << invalidInput;
    // Without quotes, the single character "5" before the phrase is not taken as the value, so the
    // text still starts with a space.
    QTest::newRow("one character before") << "5 is not a valid integer value for field" << false << false << noFolder
                                          << Kind::ErrorBox << " is not a proper numeric input." << invalidInput;

    // A lost table only counts as a network problem when the books live on the network.
    QTest::newRow("network UNC text") << missingTable << false << false << "\\\\server\\books\\" << Kind::ErrorBox
                                      << network << "Network Error";
    // Forward slashes count as a network folder just as backslashes do.
    QTest::newRow("network UNC slashes") << missingTable << false << false << "//server/books/" << Kind::ErrorBox
                                         << network << "Network Error";
    // A local folder turns the missing-table message into a Report rather than a network error.
    QTest::newRow("local folder") << missingTable << false << false << QDir::tempPath() + QLatin1Char('/')
                                  << Kind::Report << QString() << QString();
    QTest::newRow("no folder") << missingTable << false << false << noFolder << Kind::Report << QString() << QString();

    QTest::newRow("anything else") << "Access violation at address 00000000" << false << false << noFolder
                                   << Kind::Report << QString() << QString();
    // An empty message matches no rule and ends as a Report.
    QTest::newRow("empty message") << "" << false << false << noFolder << Kind::Report << QString() << QString();
}

void TestErrorFilter::rules() {
    QFETCH(QString, message);
    QFETCH(bool, quiet);
    QFETCH(bool, customMode);
    QFETCH(QString, prbFolder);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, caption);

    // The custom text passed here matches the expected text of the "custom message" row.
    const FilterDecision decision = TExcDialogFilter::Decide(
        {message, quiet, customMode, QStringLiteral("Please choose a folder you can write to"), prbFolder});
    QCOMPARE(decision.kind, kind);
    QCOMPARE(decision.text, text);
    QCOMPARE(decision.caption, caption);
}

void TestErrorFilter::filterReadsProgramStateAndSetsFlag() {
    TestEnvironment env;
    // A fresh environment starts with errorFlag clear.
    QVERIFY(!App().errorFlag);
    QCOMPARE(TExcDialogFilter::Filter(QStringLiteral("CMSDB")).kind, Kind::Nothing);
    // Filter sets errorFlag even when the decision is Nothing.
    QVERIFY(App().errorFlag); // set even when nothing is shown

    App().customMessageMode = true;
    App().customMessage = QStringLiteral("Choose another folder");
    QCOMPARE(TExcDialogFilter::Filter(QStringLiteral("anything")),
             (FilterDecision{Kind::Message, QStringLiteral("Choose another folder"), QStringLiteral("INVALID")}));
    {
        // While the guard is alive, quiet mode is on and beats custom mode, as in the "quiet
        // before custom" row.
        const QuietConversionGuard quiet;
        QCOMPARE(TExcDialogFilter::Filter(QStringLiteral("anything")).kind, Kind::Nothing);
    }
    App().customMessageMode = false;
    // Filter reads prbFolder from App(); a network path turns a missing table into "Network
    // Error".
    App().prbFolder = QStringLiteral("//server/books/");
    QCOMPARE(TExcDialogFilter::Filter(QStringLiteral("cannot find the input table or query 'X'")).caption,
             QStringLiteral("Network Error"));
}

void TestErrorFilter::handleShowsMessagesThroughPrompter() {
    TestEnvironment env;
    TExcDialogFilter::Handle(
        {QStringLiteral("Invalid Date"), QStringLiteral("EConvertError"), QStringLiteral("grid"), {}});
    TExcDialogFilter::Handle({QStringLiteral("'12.5' is not a valid integer value for field 'Qty'"),
                              QStringLiteral("EDatabaseError"),
                              QStringLiteral("grid"),
                              {}});
    // "Row cannot be located" decides Nothing, so only two of the three calls reach the prompter.
    TExcDialogFilter::Handle({QStringLiteral("Row cannot be located for updating"), QString(), QString(), {}});

    const QList<ScriptedPrompter::Entry>& asked = env.prompter().asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).kind, QStringLiteral("message"));
    QCOMPARE(asked.at(0).caption, QStringLiteral("Not a valid date"));
    // A Message decision is shown without an icon, while an ErrorBox decision uses the error icon.
    QCOMPARE(asked.at(0).icon, Prompter::Icon::None);
    QCOMPARE(asked.at(1).text, QStringLiteral("12.5 is not a proper numeric input."));
    QCOMPARE(asked.at(1).icon, Prompter::Icon::Error);
    // Neither of these messages writes Error.Log in the data folder.
    QVERIFY(!QFileInfo::exists(App().dataFolder + QStringLiteral("Error.Log")));
}

void TestErrorFilter::quietConversionShowsNothingAndWritesNoLog() {
    TestEnvironment env;
    {
        const QuietConversionGuard quiet;
        // Unquiet, "Access violation" would be a Report. Under the guard, Handle returns 0, shows
        // nothing and writes no log file under either case of the extension.
        QCOMPARE(TExcDialogFilter::Handle({QStringLiteral("Access violation"),
                                           QStringLiteral("EAccessViolation"),
                                           QStringLiteral("conversion"),
                                           {}}),
                 0);
    }
    QVERIFY(App().errorFlag);
    QVERIFY(env.prompter().asked().isEmpty());
    QVERIFY(QDir(App().dataFolder).entryList({QStringLiteral("*.LOG"), QStringLiteral("*.Log")}).isEmpty());
}

void TestErrorFilter::errorWhileShowingIsNotShownAgain() {
    TestEnvironment env;
    QList<FilterDecision> shown;
    // The presenter calls Handle again while the first message is being shown, as an event handler
    // failing inside a message box's event loop would.
    TExcDialogFilter::SetPresenter([&shown](const FilterDecision& decision) {
        shown << decision;
        // A message box runs an event loop; an event handler failing meanwhile comes back here.
        TExcDialogFilter::Handle({QStringLiteral("Invalid Date"), QString(), QString(), {}});
    });
    // The nested "Invalid Date" is not presented, so shown collects only the outer Invalid Date
    // and the later EOutOfResources.
    TExcDialogFilter::Handle({QStringLiteral("Invalid Date"), QString(), QString(), {}});
    TExcDialogFilter::Handle({QStringLiteral("EOutOfResources"), QString(), QString(), {}});
    // Removing the presenter afterwards sends later messages back to the prompter.
    TExcDialogFilter::SetPresenter(nullptr);

    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).kind, Kind::ErrorBox);
    // While a presenter is set, nothing goes through the prompter.
    QVERIFY(env.prompter().asked().isEmpty());
}

QTEST_GUILESS_MAIN(TestErrorFilter)
#include "tst_ErrorFilter.moc"
