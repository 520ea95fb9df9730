#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;
struct AppState;

// What the price book picker lists: the "*.prb" files of the price book folder (the program
// folder when that cannot be listed) and the one to highlight.
struct PriceBookList {
    QString folder; // with a trailing separator
    QStringList files;
    int highlighted = -1;
};

PriceBookList ListPriceBooks(const QString& prbFolder, const QString& programFolder, const QString& defaultPrb);

// A book chosen in the picker becomes the default book of its folder, saved at once.
void ChoosePriceBook(AppState& state, SettingsStore& store, const QString& folder, const QString& fileName);

// What an empty price book folder tells the user: how to get a book.
struct NoPriceBooksMessage {
    QString text;
    QString caption;
};
NoPriceBooksMessage NoPriceBooks(bool admin, const QString& prbFolder);
