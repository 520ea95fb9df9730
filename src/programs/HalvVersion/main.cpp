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

#include <cstring>

namespace {

VersionChecker::Environment environment() {
    VersionChecker::Environment env;
    env.folder = QCoreApplication::applicationDirPath();
    env.ownFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    env.ownVersion = ReadProgramVersion();
    return env;
}

} // namespace

int main(int argc, char* argv[]) {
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

    TfrmHalvVersion window(environment(), GuardedApplication::arguments().mid(1));
    prompter.setOwner(&window);
    window.show();
    const int result = GuardedApplication::exec();
    setPrompter(nullptr);
    return result;
}
