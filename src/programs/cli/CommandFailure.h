#pragma once

#include <QString>

// A command's problem with its exit status: 2 for usage, 1 for everything else.
struct Failure {
    QString message;
    int status = 1;
};

// A usage problem: the message followed by the command's synopsis.
inline Failure UsageFailure(const QString& message, const QString& usage) {
    return {message + QStringLiteral(" (usage: ") + usage + QLatin1Char(')'), 2};
}
