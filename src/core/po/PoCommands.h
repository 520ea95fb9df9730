#pragma once

#include "OtherInformation.h"
#include "QpoWriter.h"

#include <QString>

#include <optional>

class Connection;
struct AppState;
struct BookState;

// What the purchase-order commands need from the window that runs them.
class PoCommandHost {
public:
    virtual ~PoCommandHost() = default;
    // The "Other Information" window for a new order file: what the user left in it.
    virtual OtherInformation askOtherInformation() = 0;
    // The status line of long operations.
    virtual void startStatus() = 0;
    virtual void showStatus(const QString& text) = 0;
    virtual void endStatus() = 0;
    // Lets the window handle what is pending during a long loop.
    virtual void keepResponsive() = 0;
};

// The first lines of a QPO file for the open book, as the main window shows it.
PoHeader PoHeaderOf(const BookState& book, const AppState& app, const QDateTime& created);

struct PoFileCreated {
    QString path;
    int items = 0;
    Money total;
    bool sendByEmail = false; // the user wants the file e-mailed now
};

// "Create PO file": the ordered parts (positive quantities) into a QPO file in the PO folder,
// under the name the user types; asks before overwriting and shows the "Other Information"
// window. The file appears complete or not at all; an order with a total above zero is offered
// for e-mail. Nothing when the command ended early.
std::optional<PoFileCreated> CreatePoFile(Connection& book, const PoHeader& header, const QString& poFolder,
                                          bool reviewAfterCreation, PoCommandHost& host);

// "Add Quantities from a QPO file" after its question and the choice of a file in the PO
// folder: true when the file had a column heading line. A given file (the program was started
// with it) is named in the question and not chosen.
bool AddQuantitiesCommand(Connection& book, const QString& poFolder, const QString& givenFile = QString());

// "Clear Quantities for new order": every Qty to 0 and the remembered other information
// deleted. False when the quantities could not be cleared (the caller goes on regardless).
bool ClearQuantities(Connection& book, const QString& poFolder);

// "Folder to save PO files": the chosen folder becomes the state's PO folder; a folder the user
// cannot write is replaced by the price book folder.
void ChoosePoFolder(AppState& app);

// "Review existing PO PDF" and "Review existing PO QPO/TXT": a file of the folder opened on the
// desktop.
void ReviewExistingPoPdf(const QString& pdfFolder);
void ReviewExistingPoFile(const QString& poFolder);
