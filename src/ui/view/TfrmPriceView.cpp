#include "TfrmPriceView.h"

#include "ItemSelectionBox.h"
#include "admin/AdminMenuCommands.h"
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
#include "shared/MaintenanceCheck.h"
#include "shared/ProgramRunner.h"
#include "shared/Prompter.h"
#include "shared/ScreenDpi.h"
#include "shared/SystemServices.h"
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
    auto* info = new QWidget(central);
    info->setObjectName(QStringLiteral("pnlInfo"));
    info->setAttribute(Qt::WA_StyledBackground, true);
    info->setStyleSheet(QStringLiteral("#pnlInfo { background-color: #87CEEB; }"));
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(6, 2, 6, 2);
    m_companyLabel = new QLabel(info);
    m_companyLabel->setObjectName(QStringLiteral("lblCompany"));
    QFont companyFont = m_companyLabel->font();
    companyFont.setBold(true);
    m_companyLabel->setFont(companyFont);
    m_dateLabel = new QLabel(info);
    m_dateLabel->setObjectName(QStringLiteral("lblPriceDate"));
    m_noticeLabel = new QLabel(QStringLiteral("Prices Subject to Change Without Notice."), info);
    m_noticeLabel->setObjectName(QStringLiteral("lblSubject"));
    m_noticeLabel->setFont(QFont(QStringLiteral("Arial"), 7));
    m_noticeLabel->hide();
    infoLayout->addWidget(m_companyLabel);
    infoLayout->addStretch();
    infoLayout->addWidget(m_dateLabel);
    infoLayout->addStretch();
    infoLayout->addWidget(m_noticeLabel);
    m_oldPrbLabel = new QLabel(QStringLiteral("Old PRB:"), info);
    m_oldPrbLabel->setObjectName(QStringLiteral("lblOldPRB"));
    m_oldPrbLabel->setFont(QFont(QStringLiteral("Arial"), 7));
    m_oldPrbLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    infoLayout->addWidget(m_oldPrbLabel);
    layout->addWidget(info);
    layout->addWidget(createFilterBox(central));
    // The item selection panel sits above the grid while "Add via Select mode" is on.
    m_selectionSlot = new QVBoxLayout;
    m_selectionSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_selectionSlot);
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("tvParts"));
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
    m_delegate = new PartsGridDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_itemSelection = new ItemSelectionBox(*m_dbmod, *this, centralWidget());
    m_selectionSlot->addWidget(m_itemSelection);
    createPartsMenu();
    m_oldPrices = new OldPricesMenu(*this, *m_partsModel, *m_oldPrbLabel);
    new ExportMenuCommands(*this);
    new AdminMenuCommands(*this);
    connectOrderCommands();
    new PurchaseOrderCommands(*this);
    connectHelpCommands();
    new UpdateCheckCommand(this, m_menus.action(QStringLiteral("mnuUpdateCheckRun")), [this] { postSynonyms(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_partsModel->setFocusedRow(current.row()); });
    connectDisplayOptions();
    m_filters.viewAsCustomer = app.viewAsCustomer;
    SplashTrace(QStringLiteral("Adjust screen"));
    adjustForScreen();
    resize(m_settings.width, m_settings.height);
    move(m_settings.left, m_settings.top);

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
    TraceLine(QStringLiteral("FormShow setting grid display"));
    for (const char* handler :
         {"mnuAdminRequiretwomouseclickstoeditacellClick", "mnuOptionsShoweveryotherrecordincolorClick",
          "mnuOptionsShowCategoryClick", "mnuOptionsShowGroupClick"})
        TraceLine(QStringLiteral("FormShow \"") + QString::fromUtf8(handler) + QStringLiteral("\" done"));
    setGridFont(FontFromSavedSize(m_settings.fontSize));
    m_menus.action(QStringLiteral("mnuPurchaseOrderShow"))->setChecked(true);
    TraceLine(QStringLiteral("FormShow \"tvParts.Styles\" done"));
    TraceLine(QStringLiteral("FormShow \"SetFontNames\" done"));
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
    if (m_maintenance->tick()) {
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
    WriteMainSettings(Settings(), app, currentSettings(), window);
    m_terminateTimer->stop();
    // Each connection closes on its own, so one failure does not keep the others open.
    m_dbmod->closeAll();
    event->accept();
}
