/*
 * Entry point of the version checker, which chooses its path from the arguments before any window
 * exists. Help and version print to stdout, and "--check" runs the text report under a plain core
 * application. Any other arguments build the guarded GUI application with crash handlers,
 * message-box prompts and error boxes, then open the window with the arguments after the program
 * path. The prompter lives on main's stack, so it is registered before the window opens and
 * unregistered once the event loop returns.
 */
#include "CheckReport.h"

#include "app/CrashHandlers.h"
#include "app/ErrorMessageBox.h"
#include "app/GuardedApplication.h"
#include "app/MessageBoxPrompter.h"
#include "checker/TfrmHalvVersion.h"
#include "shared/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

constexpr char usage[] = R"(Usage: HalvVersion [PROGRAM[Beta] | --check]

The version checker of Halvorn Fire & Fabrication's programs: shows the published and the
installed version of each program and installs its signed update. Programs installed from the
distributor's package are updated with the package instead.

Arguments:
  (none)             the window: choose a program, see its versions, update it
  PROGRAM            update this program (for example HalvornPricing) without questions and
                     start it again; PROGRAMBeta, or PROGRAM Beta, takes the beta version
  --check            print the installed and published versions of every program, without a
                     window; exit status 1 when the version list cannot be read
  --help             show this text
  --version          show the program version
)";

// The folder, file name and version of the running executable, which both the report and the
// window receive.
VersionChecker::Environment environment() {
    VersionChecker::Environment env;
    env.folder = QCoreApplication::applicationDirPath();
    env.ownFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    env.ownVersion = ReadProgramVersion();
    return env;
}

} // namespace

int main(int argc, char* argv[]) {
    // Help is given only as the single argument. "--help" followed by anything else falls through
    // to the window.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        // A core application exists while the version is read, as on the other two paths.
        QCoreApplication application(argc, argv);
        std::printf("HalvVersion %s\n", qPrintable(ReadProgramVersion()));
        return 0;
    }
    // "--check" prints the versions and needs no window (and no display).
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("HalvVersion"));
        return RunCheckReport(environment());
    }
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("HalvVersion"));
    InstallCrashHandlers();
    MessageBoxPrompter prompter;
    setPrompter(&prompter);
    ErrorMessageBox::install();

    // mid(1) drops the program path, so "HalvornPricing Beta" reaches the window as two items.
    TfrmHalvVersion window(environment(), GuardedApplication::arguments().mid(1));
    // Prompts are given the window as owner only once it exists.
    prompter.setOwner(&window);
    window.show();
    const int result = GuardedApplication::exec();
    // The prompter is unregistered before it goes out of scope with main.
    setPrompter(nullptr);
    return result;
}
