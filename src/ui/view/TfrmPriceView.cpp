#include "TfrmPriceView.h"

#include "ItemSelectionBox.h"
#include "PartsGridHeader.h"
#include "admin/AdminMenuCommands.h"
#include "admin/ImportMenuCommand.h"
#include "admin/MaintenanceMenuCommands.h"
#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/ProgramLog.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/TDBmod.h"
#include "checker/UpdateCheckCommand.h"
#include "export/ExportMenuCommands.h"
#include "export/OldPricesMenu.h"
#include "po/PurchaseOrderCommands.h"
#include "print/PrintMarksCommands.h"
#include "print/TfrmPrint.h"
#include "shared/BackgroundWork.h"
#include "shared/MaintenanceCheck.h"
#include "shared/ProgramRunner.h"
#include "shared/Prompter.h"
#include "shared/ScreenDpi.h"
#include "shared/SystemServices.h"
#include "shared/WindowPlacement.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TfrmPriceView::TfrmPriceView(const QString& bookArgument, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmPriceView"));
    formCreate(bookArgument);
}

TfrmPriceView::~TfrmPriceView() {
    // A window destroyed without being closed still posts the value being typed while the book
    // is open. An editor left open (the book refused its value) is then cut off from its
    // delegate, so that the widget's own teardown cannot post it through members already gone.
    if (m_delegate != nullptr) {
        commitGridEdit();
        if (QWidget* editor = m_delegate->openEditor())
            editor->removeEventFilter(m_delegate);
    }
    if (DBmod == m_dbmod.get())
        DBmod = nullptr;
}

void TfrmPriceView::formCreate(const QString& bookArgument) {
    AppState& app = App();
    SplashTrace(QStringLiteral("Creating main form"));

    StartProgramLog(app);
    TraceLine(QStringLiteral("Log file started"));

    // Filters and labels start empty; the parts query comes with the first open.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createInfoPanel(central));
    layout->addWidget(createFilterBox(central));
    // The item selection panel sits above the grid while "Add via Select mode" is on.
    m_selectionSlot = new QVBoxLayout;
    m_selectionSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_selectionSlot);
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("tvParts"));
    m_grid->setHorizontalHeader(new PartsGridHeader(m_grid));
    m_grid->setAlternatingRowColors(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_grid);
    m_emptyGridText = new QLabel(QStringLiteral("Please select a PRB file"), m_grid->viewport());
    m_emptyGridText->setObjectName(QStringLiteral("lblEmptyGrid"));
    m_emptyGridText->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(m_grid->viewport()))->addWidget(m_emptyGridText);
    setCentralWidget(central);

    m_terminateNotice = new QPushButton(QStringLiteral("This program will close soon for maintenance"), this);
    m_terminateNotice->setObjectName(QStringLiteral("btnTerminate"));
    m_terminateNotice->setEnabled(false);
    m_terminateNotice->hide();
    statusBar()->addPermanentWidget(m_terminateNotice);
    // The running totals of the order, along the bottom where a long text has room.
    m_poTotal = new QLabel(this);
    m_poTotal->setObjectName(QStringLiteral("lblPOTotal"));
    m_poTotal->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; }"));
    m_poTotal->hide();
    statusBar()->addWidget(m_poTotal);

    TraceLine(QStringLiteral("Read Registry"));
    SettingsStore& store = Settings();
    store.setFolders(DefaultFolders(app.programFolder, !app.programFolderReadOnly));
    app.supportEmail = store.text(Section::Settings, QStringLiteral("SupportEmail"));
    m_settings = ReadMainSettings(store, app);

    if (!bookArgument.isEmpty()) {
        TraceLine(QStringLiteral("Loading PRB from parameter"));
        const BookPath book = SplitBookPath(bookArgument);
        if (MarkerExists(Marker::OrvinShow))
            ShowMessageBox(ParameterMessage(book), QStringLiteral("Test message"), MessageStyle::Ok);
        PlacePriceBook(app, book.folder, book.fileName);
    }

    m_menus.build(this);
    m_menus.menu(QStringLiteral("mnuAdmin"))->menuAction()->setVisible(app.admin);
    m_menus.menu(QStringLiteral("mnuUpdateCheck"))->menuAction()->setVisible(!app.networkRun);
    m_grid->setSelectionMode(app.admin ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    app.viewAsCustomer = !app.admin;
    applyMenuOptions();
    connectCommands();
    m_menus.applyBookState(false, app.admin);

    SplashTrace(QStringLiteral("Create DBMod"));
    m_dbmod = std::make_unique<TDBmod>();
    DBmod = m_dbmod.get();
    m_opener = std::make_unique<PriceBookOpener>(*m_dbmod, app, *this);
    m_partsModel = new PartsTableModel(m_dbmod->adsParts, this);
    m_grid->setModel(m_partsModel);
    connect(m_partsModel, &PartsTableModel::rowsReadFailed, this, [this] { m_opener->PartsReadFailed(); });
    m_delegate = new PartsGridDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    // The rows are read anew: the empty-grid text and the widths of the values follow them.
    connect(m_partsModel, &QAbstractItemModel::modelReset, this, [this] {
        updateEmptyGridText();
        contentWidthsChanged();
    });
    m_itemSelection = new ItemSelectionBox(*m_dbmod, *this, centralWidget());
    m_selectionSlot->addWidget(m_itemSelection);
    createPartsMenu();
    m_oldPrices = new OldPricesMenu(*this, *m_partsModel, *m_oldPrbLabel);
    new ExportMenuCommands(*this);
    connectGridEditing();
    new ImportMenuCommand(*this);
    new AdminMenuCommands(*this);
    new MaintenanceMenuCommands(*this);
    connectOrderCommands();
    new PurchaseOrderCommands(*this);
    new PrintMarksCommands(*this);
    connectHelpCommands();
    new UpdateCheckCommand(this, m_menus.action(QStringLiteral("mnuUpdateCheckRun")), [this] { postSynonyms(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_partsModel->setFocusedRow(current.row()); });
    connectDisplayOptions();
    m_filters.viewAsCustomer = app.viewAsCustomer;
    SplashTrace(QStringLiteral("Adjust screen"));
    adjustForScreen();
    // The window is never narrower than its filter box and the customer's columns need.
    setMinimumWidth(qRound(827 * std::min(1.0, 96.0 / std::max(1, ScreenDpi()))));
    resize(m_settings.width, m_settings.height);
    move(m_settings.left, m_settings.top);
    // A position saved on a monitor that is gone comes back onto one that is there.
    KeepOnMonitor(this);

    m_maintenance = std::make_unique<MaintenanceCheck>(app.programFolder);
    m_maintenance->setShowControl([this](bool show) { m_terminateNotice->setVisible(show); });
    m_terminateTimer = new QTimer(this);
    m_terminateTimer->setObjectName(QStringLiteral("TerminateTimer"));
    m_terminateTimer->setInterval(10000);
    connect(m_terminateTimer, &QTimer::timeout, this, &TfrmPriceView::maintenanceTick);

    TraceLine(QStringLiteral("FormCreate complete"));
}

void TfrmPriceView::applyMenuOptions() {
    for (auto it = m_settings.options.cbegin(); it != m_settings.options.cend(); ++it) {
        if (QAction* action = m_menus.action(it.key()))
            action->setChecked(it.value());
    }
    // The Admin Options copies of the category and group options follow the Options menu.
    m_menus.action(QStringLiteral("mnuAdminShowCategory"))
        ->setChecked(m_settings.options.value(OptionKey::ShowCategory));
    m_menus.action(QStringLiteral("mnuAdminShowGroup"))->setChecked(m_settings.options.value(OptionKey::ShowGroup));
    m_menus.action(QStringLiteral("mnuAdminIncludeNoZorvan"))->setChecked(true);
}

void TfrmPriceView::connectCommands() {
    connect(m_menus.action(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &QWidget::close);
    connect(m_menus.action(QStringLiteral("mnuHelpAbout")), &QAction::triggered, this, &TfrmPriceView::about);
    connect(m_menus.action(QStringLiteral("mnuOptionsAdditionalView")), &QAction::triggered, this,
            &TfrmPriceView::additionalView);
    connect(m_menus.action(QStringLiteral("mnuFileSelectPriceBook")), &QAction::triggered, this,
            &TfrmPriceView::SelectPriceBook);
    connect(m_menus.action(QStringLiteral("mnuOptionsMatlLocation")), &QAction::triggered, this,
            &TfrmPriceView::chooseMatlLocation);
    connect(m_menus.action(QStringLiteral("mnuFilePrintableFile")), &QAction::triggered, this, [this] {
        commitGridEdit();
        ShowPrintWindow(*this);
    });
}

void TfrmPriceView::adjustForScreen() {
    const int dpi = ScreenDpi();
    if (dpi <= 96)
        return;
    const qreal ratio = 96.0 / dpi;
    m_settings.width = qRound(m_settings.width * ratio);
    m_settings.height = qRound(m_settings.height * ratio);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QFont font = child->font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * ratio);
        child->setFont(font);
    }
    QFont gridFont = m_grid->font();
    gridFont.setPointSize(6);
    m_grid->setFont(gridFont);
}

void TfrmPriceView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void TfrmPriceView::formShow() {
    const AppState& app = App();
    TraceLine(QStringLiteral("FormShow called"));
    setWindowTitle(MainCaption(app));
    m_menus.action(QStringLiteral("mnuPurchaseOrderShow"))->setChecked(true);
    TraceLine(QStringLiteral("FormShow setting grid display"));
    applySavedDisplayOptions();
    TraceLine(QStringLiteral("FormShow posting DefineDB"));
    postDefineDB();
    postSynonyms();
    if (app.networkRun)
        m_terminateTimer->start();
    TraceLine(QStringLiteral("FormShow complete"));
}

void TfrmPriceView::postDefineDB() {
    QMetaObject::invokeMethod(this, "DefineDB", Qt::QueuedConnection);
}

void TfrmPriceView::postSynonyms() {
    QMetaObject::invokeMethod(this, "OpenSynonyms", Qt::QueuedConnection);
}

void TfrmPriceView::maintenanceTick() {
    m_terminateTimer->stop();
    if (BackgroundWorkRunning()) { // a file being repaired or converted is finished first
        m_terminateTimer->start();
        return;
    }
    if (m_maintenance->tick()) {
        m_maintenanceClose = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    m_terminateTimer->start();
}

MainSettings TfrmPriceView::currentSettings() const {
    MainSettings settings = m_settings;
    for (const QString& key : MenuOptionKeys()) {
        if (const QAction* action = m_menus.action(key)) {
            settings.options.insert(key, action->isChecked());
            settings.visible.insert(key, action->isVisible());
        }
    }
    for (const QString& key : {OptionKey::ReviewPO, OptionKey::AddViaSelectMode})
        settings.options.insert(key, m_menus.action(key)->isChecked());
    // The order's job name and PO number are changed in their windows, which store them at once.
    for (const QString& key : {QStringLiteral("EmailJobName"), QStringLiteral("EmailPoNumber")})
        settings.email.insert(key, Settings().text(Section::Settings, key));
    return settings;
}

void TfrmPriceView::additionalView() {
    SettingsStore& store = Settings();
    const QString section = Section::Settings;
    if (isActiveWindow()) {
        WriteRegistryValue(store, section, QStringLiteral("Left"), QString::number(x() + 100));
        WriteRegistryValue(store, section, QStringLiteral("Top"), QString::number(y() + 20));
    }
    WriteRegistryValue(store, section, QStringLiteral("MainState"), QStringLiteral("Normal"));
    WriteRegistryValue(store, section, QStringLiteral("DefaultPrb"), App().defaultPrb);
    RunProgram(QCoreApplication::applicationFilePath(), {});
}

void TfrmPriceView::about() {
    ShowMessageBox(QStringLiteral("Halvorn Fire Prices version: ") + App().programVersion, QStringLiteral("Version"),
                   MessageStyle::Ok);
}

void TfrmPriceView::closeEvent(QCloseEvent* event) {
    // A value still being typed is stored first. One the book refuses stays in its cell and the
    // window stays open, so that the user decides: correct it, or abandon it with Escape. Only
    // the maintenance shutdown closes regardless, without saving the settings.
    const bool posted = commitGridEdit();
    if (!posted && !m_maintenanceClose) {
        event->ignore();
        return;
    }
    AppState& app = App();
    if (app.logging) {
        TraceLine(QStringLiteral("FormClose called"));
        TraceLine(QStringLiteral("Closing logging"));
        Log().close({});
        app.logging = false;
    }
    WindowGeometry window;
    window.left = x();
    window.top = y();
    window.width = width();
    window.height = height();
    window.maximisedOrMinimised = isMaximized() || isMinimized();
    window.active = isActiveWindow();
    if (posted)
        WriteMainSettings(Settings(), app, currentSettings(), window);
    m_terminateTimer->stop();
    // Each connection closes on its own, so one failure does not keep the others open.
    m_dbmod->closeAll();
    event->accept();
}
