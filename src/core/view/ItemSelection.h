#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DataSet;
class ItemSelectionHost;
class TDBmod;

// The item selection panel without its widgets: the group, kind, type, finish, item and sizes
// lists built from the open book's Parts table, and the adding of a quantity to the part picked.
// The group, kind, type and finish lists begin with "All"; position 0 of them means no condition.
// The kinds, types and the item and sizes rows are queried through the data module's adsKinds,
// adsTypes and adsSelectMatl; every value is a bound parameter.
class ItemSelection {
public:
    // One drop-down list: its entries and the selected position (-1: nothing selected).
    struct List {
        QStringList entries;
        int index = -1;
        QString text() const { return index >= 0 && index < entries.size() ? entries.at(index) : QString(); }
        // Position 0 is the "All" entry of the group, kind, type and finish lists.
        bool atAll() const { return index <= 0; }
    };
    enum class Sender { Group, Kind };
    // Where the keyboard focus goes after an event.
    enum class Focus { None, Add, Group };

    static QString allEntry() { return QStringLiteral("All"); }
    static QString noMatchEntry() { return QStringLiteral("No Match"); }
    static QString zeroPriceQuestion();
    static QString zeroPriceCaption() { return QStringLiteral("Not included in Display"); }

    ItemSelection(TDBmod& dbmod, ItemSelectionHost& host);

    // "All" and the group names of the open book; selects "All".
    void setGroups(const QStringList& entries);
    // The book is of a format with item selection and has the GroupName column.
    void setSelectionPossible(bool possible) { m_possible = possible; }
    bool selectionPossible() const { return m_possible; }
    // Items are described in Spanish when Spanish descriptions are shown and the book has them.
    void setSpanish(bool spanish, bool bookHasSpanish);
    bool spanishShown() const { return m_spanish; }

    // The events of the panel. Positions outside a list select nothing.
    void groupChanged(int index);
    void kindChanged(int index);
    void typeClicked(int index);
    void finishClicked(int index);
    void itemClicked(int index);
    void sizesChosen(int index);
    // Adds the whole number the quantity text starts with to the part of the selected size;
    // true when a row was written.
    bool add(const QString& quantityText);
    // The first finish entry and all groups, the lists rebuilt, the focus to the group list.
    void defaults();

    // Rebuilds the kind, type and finish lists and the item list; the sender's choices are kept,
    // those below it start again at "All". Nothing happens while the lists are being built, when
    // the book has no item selection, when no book is open or while books are generated.
    void refreshLists(Sender sender);
    // Rebuilds the item list (and first the finish list for the type when the type was clicked).
    void refreshItems(bool typeClicked = false);
    // Rebuilds the sizes list for the selected item and finish.
    void fillSizes();

    const List& groups() const { return m_groups; }
    const List& kinds() const { return m_kinds; }
    const List& types() const { return m_types; }
    const List& finishes() const { return m_finishes; }
    const List& items() const { return m_items; }
    const List& sizes() const { return m_sizes; }
    bool busy() const { return m_busy; }
    // "Lengths of pipe": the item picked is a pipe.
    bool pipeLengthsVisible() const { return m_pipeLengths; }
    // The focus wanted by the last event; reading it clears it.
    Focus takeFocusRequest();

private:
    class BusyScope;

    bool canRefresh() const;
    void buildKinds(const QString& rememberedKind, int kindPosition);
    void buildTypes(const QString& rememberedType, int typePosition);
    void buildFinishes(const QString& type);
    void buildItems();
    void buildSizes();
    bool addToRow(qint64 id, int quantity);
    QString describe(const DataSet& row) const;
    static void select(List& list, int index);

    TDBmod& m_db;
    ItemSelectionHost& m_host;
    bool m_possible = false;
    bool m_spanish = false;
    bool m_busy = false;
    bool m_pipeLengths = false;
    Focus m_focus = Focus::None;

    List m_groups;
    List m_kinds;
    List m_types;
    List m_finishes;
    List m_items;
    List m_sizes;
    // The whole abbreviation behind each entry of the item list.
    QStringList m_itemAbbreviations;
    // The ID of the part behind each entry of the sizes list.
    QList<qint64> m_sizeRows;
};
