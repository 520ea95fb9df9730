#pragma once

#include <QString>

struct AppState;

// The program-wide state at process start: title, program folder, network run, the marker
// files read once, the template paths and the program version.
void InitProgramState(AppState& state, const QString& programFolder, const QString& programVersion);

// True when a copy run from a network folder must end before any window exists.
bool MustTerminateAtStart(const AppState& state);

// The folder of "HalvornPricing.log": the program folder, or the user's data folder (made when
// missing) for an installed copy.
QString ProgramLogFolder(const AppState& state);

// Opens "HalvornPricing.log" in its folder unless "NoLog.txt" is there; sets logging.
void StartProgramLog(AppState& state);
// Writes the closing lines after the first price book load and ends logging for this run.
// An empty book path means no book was loaded.
void FinishProgramLog(AppState& state, const QString& loadedBookPath);
// The lines written when the window closes while the log is still open.
void CloseProgramLogAtExit(AppState& state);

// "Halvorn Fire Prices " + version (left out with a clean title) [+ "    Book: " + file].
QString MainCaption(const AppState& state, const QString& bookFileName = QString());

// Splits a price book path given on the command line into its folder (with a trailing
// separator) and file name. A relative path is taken from the current folder.
struct BookPath {
    QString folder;
    QString fileName;
};
BookPath SplitBookPath(const QString& argument);

// The text of the "Test message" box for a book path given on the command line.
QString ParameterMessage(const BookPath& path);
