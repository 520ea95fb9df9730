#pragma once

#include "app/MainSettings.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/PriceViewHost.h"
#include "view/ItemSelectionHost.h"
#include "view/PartsColumns.h"
#include "view/PriceViewMenus.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class ExportMenuCommands;
class ItemSelectionBox;
class MaintenanceCheck;
class OldPricesMenu;
class QCheckBox;
class QMenu;
class QComboBox;
class QLineEdit;
class PartsGridDelegate;
class PartsTableModel;
class TDBmod;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

// The main window: the parts of one price book, its menus, and the deferred requests that open
// the databases once the window is on screen.
class TfrmPriceView : public QMainWindow, public PriceViewHost, public ItemSelectionHost {
    Q_OBJECT

public:
    // bookArgument: the price book path given on the command line, or empty.
    explicit TfrmPriceView(const QString& bookArgument = QString(), QWidget* parent = nullptr);
    ~TfrmPriceView() override;

    const PriceViewMenus& menus() const { return m_menus; }
    const MainSettings& settings() const { return m_settings; }
    // The e-mail settings, changed by the e-mail parameters window and written at shutdown.
    QMap<QString, QString>& emailSettings() { return m_settings.email; }
    PriceBookOpener& opener() { return *m_opener; }

    // The status line of long operations: the company label shows the progress texts.
    void startStatus();
    void showStatus(const QString& text);
    void endStatus();
    TDBmod& dbmod() { return *m_dbmod; }
    // An editor still open in the grid writes its value before anything reads the book. False
    // when the value was not stored (the user has been told, and finds it back in its cell).
    bool commitGridEdit();

    // What opening a book asks of the window.
    void setCaption(const QString& caption) override;
    void setEmptyGridText(const QString& text) override;
    void setBusy(bool busy) override;
    void closeSplash() override;
    void endProgram() override;
    void postSelectPriceBook() override;
    void postCompanyUpdate() override;
    void postPoTotals() override;
    void setItemSelectionGroups(const QStringList& entries) override;
    void fillFilterLists() override;
    void setBookCommandsEnabled(bool enabled, bool adminCommands) override;
    void applyBookState(bool bookOpen) override;
    void bookRefreshed(const BookState& state) override;
    void showFirstRows() override;
    void restoreSelectMode(const BookState& state) override;
    void keepOnMonitor() override;
    void postPendingEdit() override;
    PartsFilters currentFilters() const override;
    void uncheckOnlyItemsWithQty() override;

    // What the item selection panel asks of the window.
    void closeParts() override;
    void reopenParts() override;
    bool includeZeroPriced() const override;
    void includeZeroPricedItems() override;
    bool generatingBooks() const override { return false; }

    // The old-price filter of the parts query (empty: off), and the columns after the Old Prices
    // menu changed.
    void setOldPriceFilter(const SqlCondition& filter) { m_filters.oldPrice = filter; }
    void refreshColumnVisibility() { applyColumnVisibility(m_opener->book()); }

    // Before another book opens: no old price comparison, every group, no select modes.
    void resetView();

    // Deferred requests, posted to the window's own queue and run in arrival order.
    void postDefineDB() override;
    void postSynonyms();
    void postRefreshKeepPosition(qint64 neighbourId);

public Q_SLOTS:
    void DefineDB();
    void SelectPriceBook();
    void OpenSynonyms();
    // The PO totals line, recomputed from the book.
    void refreshPoTotals();

Q_SIGNALS:
    // Every DefineDB request has run (whether or not a book opened).
    void bookDefined();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formCreate(const QString& bookArgument);
    void formShow();
    void adjustForScreen();
    void applyMenuOptions();
    void connectCommands();
    void maintenanceTick();
    void additionalView();
    void about();
    void chooseMatlLocation();
    void applyFormatVersionOptions(const BookState& state);
    void applyColumnVisibility(const BookState& state);
    MainSettings currentSettings() const;

    // The filter box and the display options.
    QWidget* createFilterBox(QWidget* parent);
    void runSearch();
    void categoryChosen();
    void groupChosen();
    void connectDisplayOptions();
    void displayOptionChanged();
    void viewAsCustomerChanged(bool checked);
    void zorvanOptionChanged(QAction* changed);
    void setGridFont(const GridFont& font);
    void stepFontSize(bool increase);

    // What the customer sees: the information panel, the display options applied at the first
    // showing, the columns fitted to the grid, the empty-grid text, and the view reset when
    // another book is opened.
    QWidget* createInfoPanel(QWidget* parent);
    void applySavedDisplayOptions();
    void mnuAdminRequiretwomouseclickstoeditacellClick();
    void mnuOptionsShoweveryotherrecordincolorClick();
    void mnuOptionsShowCategoryClick();
    void mnuOptionsShowGroupClick();
    void fitColumns();
    void contentWidthsChanged();
    void updateEmptyGridText();

    // Quantities and the purchase order commands that show them.
    void connectOrderCommands();
    void quantityConfirmed(int row, const QString& quantity);
    void refreshKeepPosition(qint64 neighbourId);
    void onlyItemsWithQtyChanged();
    void applySelectMode(bool selectMode);
    QString emptyGridText() const;
    void selectRow(int row);

    // Values typed in the grid: posted whenever the cell is left, given back when refused.
    void connectGridEditing();
    void reopenRefusedEdit(qint64 partId, int column, const QString& typed);

    // The grid's mouse and right-button menu, and the Help menu.
    void createPartsMenu();
    void preparePartsMenu();
    QList<int> selectedRows() const;
    void setSelectedPrintMarks(bool checked);
    void connectHelpCommands();
    void showHelpTopic(const QString& topic);
    void openSettingAddress(const QString& key);

    PriceViewMenus m_menus;
    MainSettings m_settings;
    bool m_shown = false;
    QTableView* m_grid = nullptr;
    QLabel* m_emptyGridText = nullptr;
    QLabel* m_companyLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QLabel* m_poTotal = nullptr;
    QLabel* m_oldPrbLabel = nullptr;
    QString m_emptyText = QStringLiteral("Please select a PRB file");
    bool m_fitting = false;
    std::vector<int> m_contentWidths; // per column, measured on the rows; empty: measure again
    QMenu* m_partsMenu = nullptr;
    QAction* m_printChecked = nullptr;
    QAction* m_printUnchecked = nullptr;
    QAction* m_findPentrac = nullptr;
    bool m_rightClickOnDescription = false;
    bool m_committingEdit = false;
    bool m_editRefused = false;
    bool m_maintenanceClose = false; // the maintenance check closes the window whatever is pending
    qint64 m_keptPartId = 0;         // the grid's row while the item selection panel writes
    ItemSelectionBox* m_itemSelection = nullptr;
    QVBoxLayout* m_selectionSlot = nullptr;
    PartsTableModel* m_partsModel = nullptr;
    PartsGridDelegate* m_delegate = nullptr;
    PartsFilters m_filters;
    QStringList m_itemSelectionGroups;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_imported = nullptr;
    QComboBox* m_categories = nullptr;
    QLabel* m_categoriesLabel = nullptr;
    QComboBox* m_groups = nullptr;
    QLabel* m_groupsLabel = nullptr;
    GridFont m_gridFont;
    int m_busyDepth = 0;
    QPushButton* m_terminateNotice = nullptr;
    QTimer* m_terminateTimer = nullptr;
    std::unique_ptr<MaintenanceCheck> m_maintenance;
    std::unique_ptr<TDBmod> m_dbmod;
    std::unique_ptr<PriceBookOpener> m_opener;
    OldPricesMenu* m_oldPrices = nullptr;
};

// The splash window lives from program start until the first price book is loaded or the
// picker takes over; the main window closes it through this hook.
void SetSplashCloser(std::function<void()> closer);
