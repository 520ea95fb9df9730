#pragma once

#include "PrintChoices.h"

#include <optional>

class TDBmod;

// What a long print run reports and asks: the status line's text and whether the user asked to
// stop. Called every hundred items.
class PrintMonitor {
public:
    virtual ~PrintMonitor() = default;
    virtual void status(const QString& text) = 0;
    virtual bool aborted() = 0;
};

enum class PrintResult { Written, Aborted, Failed };

struct PrintOutcome {
    PrintResult result = PrintResult::Failed;
    QString path;
    qsizetype items = 0; // parts printed
    int pages = 0;       // pages of the PDF or of the text list
    QString message;     // why it failed, as the user was told
};

// The window's output file: its folder (made when missing) and its cleaned file name with the
// extension of the output. Empty, after telling the user, when the folder cannot be made or an
// existing file there cannot be replaced.
std::optional<QString> PrintOutputPath(const PrintChoices& choices, const PrintContext& context);

// Prints the open book (its Parts, Categories and System rows; group names from the groups
// database when it is open) to path: a PDF, or for the oldest books and with PDF output off the
// fixed-width text list. The file appears under its name only when complete; an aborted or
// failed run leaves any earlier file there as it was.
PrintOutcome PrintPriceBook(TDBmod& db, const PrintChoices& choices, const PrintContext& context, const QString& path,
                            PrintMonitor& monitor);
