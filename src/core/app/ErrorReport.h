#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <vector>

// One error that reached the error filter: its message, its kind (the exception class), where it
// was caught, and the return addresses of the stack at that point.
struct ExceptionInfo {
    QString message;
    QString kind;
    QString where;
    std::vector<const void*> frames;
};

// The error the current catch block handles (or std::terminate met). The program's own errors
// bring the stack of the place that raised them; for any other the stack is taken here.
ExceptionInfo CurrentExceptionInfo(const QString& where);
// The same for an error in hand, caught or not.
ExceptionInfo ExceptionInfoOf(const std::exception& error, const QString& where);

// Return addresses of the calling thread, skipping this function and `skip` callers.
std::vector<const void*> CaptureFrames(int skip = 0);

// Stack lines of the error log: "  function (file, line n) in module m"; unknown code as
// "  Procedure: UNKNOWN (0x...) in module m".
QString FormatCallStack(const std::vector<const void*>& frames);

// Data folder + "Error.Log"; empty while no data folder is known.
QString ErrorLogPath();

// The report of one error in the log layout the summary reads: a "----------" separator, the
// date, the message line, "Call stack:", the stack lines and "Main Thread ID =".
QString ErrorLogText(const ExceptionInfo& info, const QDateTime& now);

// Date and time as the logs show them: "mm/dd/yy hh:nn:ss".
QString ErrorLogTime(const QDateTime& now);

// Data folder + "mmddhhnn" + ".LOG" with a heading line and the last report of the error log;
// its path, or empty when there is no error log (or it could not be copied).
QString CreateDatedErrorLog(const QString& errorLogPath, const QString& dataFolder, const QDateTime& now);

// A short call-stack summary of a log file, for the e-mail; the text variant is the same rule on
// text already read.
QString CallStackSummary(const QString& logPath);
QString CallStackSummaryOfText(const QString& text);

QString ErrorMailSubject();
// Cut to 1800 characters.
QString ErrorMailBody(const QString& message, const QString& summary);
// "mailto:" with the subject and body percent-encoded.
QString ErrorMailUrl(const QString& address, const QString& subject, const QString& body);

// Rewrites the error log with this error, makes the dated copy and, unless "OrvinShow.xxx"
// exists, opens the support e-mail. Returns the dated log's path (empty when none was written).
QString ReportUnexpectedError(const ExceptionInfo& info, const QDateTime& now);

// Error log and dated copy only (no e-mail): what a dying process still does.
QString WriteErrorLogs(const ExceptionInfo& info, const QDateTime& now);
