#pragma once

#include <QString>

#include <functional>

// The options of the commands that work on the displayed parts and narrow them as the main
// window's filter box does.
struct FilterOptions {
    QString category;
    QString group;
    bool includeZero = false;
    bool onlyNoZorvan = false;
    bool includeNoZorvan = false;
    bool spanish = false;
    bool imported = false;
};

// Takes the argument when it is one of the filter options; `value` reads the option's value and
// `valueGiven` tells whether there was one. False for any other argument.
inline bool TakeFilterOption(const QString& argument, FilterOptions& options,
                             const std::function<bool(QString&)>& value, bool& valueGiven) {
    if (argument == QLatin1String("--category"))
        valueGiven = value(options.category);
    else if (argument == QLatin1String("--group"))
        valueGiven = value(options.group);
    else if (argument == QLatin1String("--include-zero"))
        options.includeZero = true;
    else if (argument == QLatin1String("--no-zorvan-only"))
        options.onlyNoZorvan = true;
    else if (argument == QLatin1String("--include-no-zorvan"))
        options.includeNoZorvan = true;
    else if (argument == QLatin1String("--spanish"))
        options.spanish = true;
    else if (argument == QLatin1String("--imported"))
        options.imported = true;
    else
        return false;
    return true;
}
