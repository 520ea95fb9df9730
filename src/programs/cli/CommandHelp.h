#pragma once

#include <QString>

// The help texts of the command line: the overview of every command, and one command's usage
// with what each of its options does.
QString CliUsage();
// Empty for a command the command line does not have.
QString CommandHelp(const QString& command);
