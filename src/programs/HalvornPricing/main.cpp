#include "app/AppState.h"
#include "app/CrashHandlers.h"
#include "app/ErrorMessageBox.h"
#include "app/GuardedApplication.h"
#include "app/MessageBoxPrompter.h"
#include "app/ProgramLog.h"
#include "app/StartUp.h"
#include "app/TFrmSplash.h"
#include "book/EngineSetup.h"
#include "shared/OsVersion.h"
#include "shared/TfrmUpdating.h"
#include "shared/VersionInfo.h"
#include "view/StartFileActions.h"
#include "view/TfrmPriceView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char usage[] = R"(Usage: HalvornPricing [BOOK.prb | ORDER.qpo]

The price book program of Halvorn Fire & Fabrication: open a customer price book, find parts,
enter quantities and make purchase orders; print and export the book. With "Admin.xxx" beside
the program (or in the data folder of an installed copy) it runs in administrator mode.

Arguments:
  BOOK.prb           open this price book
  ORDER.qpo          add the quantities of this purchase order to the book that opens, after
                     a question
  --help             show this text
  --version          show the program version
)";

// --help and --version answer without a window (and without a display).
bool answerWithoutWindow(int argc, char* argv[], int& status) {
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(usage, stdout);
        status = 0;
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        QCoreApplication application(argc, argv);
        std::printf("Halvorn Pricing %s\n", qPrintable(ReadProgramVersion()));
        status = 0;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (int status = 0; answerWithoutWindow(argc, argv, status))
        return status;
    GuardedApplication application(argc, argv);
    InstallCrashHandlers();
    ConnectEngineToProgram(WindowCacheKiB);
    AppState& app = App();
    GuardedApplication::setApplicationName(app.applicationTitle);

    InitProgramState(app, DetectProgramFolder(), ReadProgramVersion());
    if (MustTerminateAtStart(app))
        return 0;
    const OsVersionInfo os = WindowsVersion();
    app.osProductName = os.productName;
    app.osShortName = os.shortName;

    MessageBoxPrompter prompter;
    setPrompter(&prompter);
    ErrorMessageBox::install();

    auto* splash = new TFrmSplash;
    splash->show();
    // A splash that vanishes at once is a flicker; it stays at least a moment.
    QElapsedTimer splashShown;
    splashShown.start();
    SetSplashCloser([splash, splashShown] {
        const qint64 remaining = std::max<qint64>(0, 1500 - splashShown.elapsed());
        QTimer::singleShot(remaining, splash, [splash] {
            splash->close();
            splash->deleteLater();
        });
    });
    SplashTrace(QStringLiteral("Initialize"));
    GuardedApplication::processEvents();

    const QStringList arguments = GuardedApplication::arguments();
    SplashTrace(QStringLiteral("Create Main Form"));
    const QString argument = arguments.size() > 1 ? arguments.at(1) : QString();
    // A purchase order given on the command line goes into the book that opens, not in its place.
    TfrmPriceView window(StartFileActions::isPurchaseOrder(argument) ? QString() : argument);
    new StartFileActions(window, argument);
    prompter.setOwner(&window);
    // The error log lies in the data folder, known once the settings have been read.
    InstallCrashHandlers();
    UpdatingWindowView updating;
    updating.setOwner(&window);
    SetUpdatingView(&updating);
    window.show();
    // The splash stays above the main window while the first book loads.
    QTimer::singleShot(0, splash, &QWidget::raise);
    QTimer::singleShot(200, splash, &QWidget::raise);
    SplashTrace(QStringLiteral("Application Run"));
    const int result = GuardedApplication::exec();
    SetUpdatingView(nullptr);
    setPrompter(nullptr);
    return result;
}
