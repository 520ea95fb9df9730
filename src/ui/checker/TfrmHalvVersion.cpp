#include "TfrmHalvVersion.h"

#include "shared/ProgramRunner.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"
#include "shared/Updating.h"
#include "shared/WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TfrmHalvVersion::TfrmHalvVersion(const VersionChecker::Environment& environment, const QStringList& arguments,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_checker(environment, this) {
    setObjectName(QStringLiteral("frmHalvVersion"));
    setWindowTitle(QStringLiteral("HalvVersion"));
    setAttribute(Qt::WA_StyledBackground, true);
    // Only the window's own controls: message boxes over it keep their usual colours.
    setStyleSheet(QStringLiteral("#frmHalvVersion { background-color: #808000; border: 2px solid #5c5c00; }"
                                 "#frmHalvVersion > QLabel { color: white; }"
                                 "#frmHalvVersion > QCheckBox { color: white; }"
                                 "#frmHalvVersion > QCheckBox:disabled { color: #c8c8a0; }"
                                 "#lblCaption { font-weight: bold; font-size: 12pt; }"
                                 "#lblCurrentVersion, #lblExeVersion { font-weight: bold; }"
                                 "#lblAppEXE { color: #ffffc0; text-decoration: underline; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* top = new QHBoxLayout;
    m_caption = makeLabel(QStringLiteral("lblCaption"), QStringLiteral("Halvorn App Version"), this);
    m_ownVersion = makeLabel(QStringLiteral("lblVersion"), QStringLiteral("Ver:") + environment.ownVersion, this);
    top->addWidget(m_caption);
    top->addStretch();
    top->addWidget(m_ownVersion);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    m_apps = new QComboBox(this);
    m_apps->setObjectName(QStringLiteral("cboApp"));
    m_beta = new QCheckBox(QStringLiteral("Beta Version"), this);
    m_beta->setObjectName(QStringLiteral("chkBeta"));
    m_officialLabel = makeLabel(QStringLiteral("lblOfficialVersion"), QStringLiteral("Official version"), this);
    m_published = makeLabel(QStringLiteral("lblCurrentVersion"), QString(), this);
    m_exeLabel = makeLabel(QStringLiteral("lblAppVersion"), QStringLiteral("App Version"), this);
    m_exeVersion = makeLabel(QStringLiteral("lblExeVersion"), QString(), this);
    m_exePath = makeLabel(QStringLiteral("lblAppEXE"), QString(), this);
    m_exePath->setToolTip(QStringLiteral("Click to change"));
    m_exePath->setCursor(Qt::PointingHandCursor);
    m_exePath->setMinimumWidth(360);
    m_exePath->installEventFilter(this);
    grid->addWidget(m_apps, 0, 0);
    grid->addWidget(m_beta, 0, 1);
    grid->addWidget(m_officialLabel, 1, 0);
    grid->addWidget(m_published, 1, 1);
    grid->addWidget(m_exeLabel, 2, 0);
    grid->addWidget(m_exeVersion, 2, 1);
    grid->addWidget(m_exePath, 3, 0, 1, 2);
    layout->addLayout(grid);

    m_status2 = makeLabel(QStringLiteral("lblStatus2"), QString(), this);
    m_status3 = makeLabel(QStringLiteral("lblStatus3"), QString(), this);
    m_status2->hide();
    m_status3->hide();
    layout->addWidget(m_status2);
    layout->addWidget(m_status3);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("cxProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    m_website = makeButton(QStringLiteral("btnWebsite"), QStringLiteral("Website"), this);
    m_close = makeButton(QStringLiteral("btnClose"), QStringLiteral("Close"), this);
    m_update = makeButton(QStringLiteral("btnUpdate"), QStringLiteral("Update"), this);
    m_abort = makeButton(QStringLiteral("btnAbort"), QStringLiteral("Abort"), this);
    m_abort->hide();
    buttons->addWidget(m_website);
    buttons->addStretch();
    buttons->addWidget(m_abort);
    buttons->addWidget(m_update);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_apps, &QComboBox::activated, this, &TfrmHalvVersion::cboAppChange);
    connect(m_beta, &QCheckBox::clicked, this, &TfrmHalvVersion::chkBetaClick);
    connect(m_update, &QPushButton::clicked, this, &TfrmHalvVersion::btnUpdateClick);
    connect(m_website, &QPushButton::clicked, this, &TfrmHalvVersion::btnWebsiteClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_abort, &QPushButton::clicked, this, [] { SetUpdatingAbortRequested(true); });

    // Creation: the table and the settings. The version list is read once the window is shown,
    // with Abort, so a slow server cannot keep the window from appearing.
    m_checker.start(arguments, VersionChecker::ListFetch::Later);
    for (int row = 0; row < CheckerRow::Offered; ++row)
        m_apps->addItem(m_checker.apps().at(row).key);
}

void TfrmHalvVersion::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void TfrmHalvVersion::formShow() {
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    KeepOnMonitor(this);
    m_checker.show();
    if (m_checker.commandLineMode()) {
        m_beta->hide();
        m_website->hide();
        m_close->hide();
        m_update->hide();
    }
    m_apps->setCurrentIndex(m_checker.selectedRow());
    m_beta->setChecked(m_checker.beta());
    refresh();
    QTimer::singleShot(0, this, &TfrmHalvVersion::readVersionList);
}

void TfrmHalvVersion::readVersionList() {
    setControlsEnabled(false);
    setStatus(2, QStringLiteral("Reading the version list . ."), true);
    showAbort(true);
    m_checker.fetchVersionList();
    showAbort(false);
    setStatus(2, QString(), false);
    setControlsEnabled(true);
    refresh();
    if (m_checker.commandLineMode())
        QMetaObject::invokeMethod(this, "UnattendedUpdate", Qt::QueuedConnection);
    else
        QTimer::singleShot(0, this, &TfrmHalvVersion::selfUpdateCheck);
}

void TfrmHalvVersion::refresh() {
    const CheckerDisplay shown = m_checker.display();
    m_caption->setText(shown.caption);
    m_officialLabel->setText(shown.officialLabel);
    m_published->setText(shown.publishedVersion);
    m_exePath->setText(QDir::toNativeSeparators(shown.exePath));
    m_exeVersion->setText(shown.exeVersion);
    m_update->setEnabled(shown.updateEnabled);
    // Once the progress lines are gone the window takes its small size again.
    if (m_shown)
        adjustSize();
}

void TfrmHalvVersion::selfUpdateCheck() {
    if (m_checker.selfUpdateCheck()) {
        close();
        return;
    }
    m_apps->setCurrentIndex(m_checker.selectedRow());
    refresh();
}

void TfrmHalvVersion::UnattendedUpdate() {
    m_caption->setText(QStringLiteral("Updating ") + m_checker.key());
    m_update->hide();
    m_close->hide();
    m_checker.unattendedUpdate();
    refresh();
    if (const QString program = m_checker.restartPath(); !program.isEmpty())
        RunProgram(program, {});
    close();
}

void TfrmHalvVersion::cboAppChange(int index) {
    m_checker.selectRow(index);
    refresh();
}

void TfrmHalvVersion::chkBetaClick(bool checked) {
    m_checker.setBeta(checked);
    refresh();
}

void TfrmHalvVersion::lblAppEXEClick() {
    const QString current = m_checker.apps().at(m_checker.selectedRow()).exePath;
    const QString name = QFileInfo(current).fileName();
    QString filter = m_checker.selectedRow() == 0 ? QStringLiteral("Sprindle (Sprindle Roster)")
                                                  : name + QStringLiteral(" (") + name + QLatin1Char(')');
    filter += QStringLiteral(";;Programs (*);;All Files (*)");
    const QString chosen =
        prompter().chooseFile(QStringLiteral("Choose the program"), QFileInfo(current).absolutePath(), filter, false);
    if (m_checker.chooseExecutable(chosen))
        refresh();
}

void TfrmHalvVersion::btnUpdateClick() {
    m_checker.update();
    refresh();
}

void TfrmHalvVersion::btnWebsiteClick() {
    OpenWebAddress(m_checker.hosts().webSite);
    close();
}

void TfrmHalvVersion::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        m_checker.saveSettings();
    }
    QWidget::closeEvent(event);
}

void TfrmHalvVersion::setControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{m_apps, m_update, m_website, m_close, m_beta})
        control->setEnabled(enabled);
}

void TfrmHalvVersion::setStatus(int line, const QString& text, bool visible) {
    QLabel* label = line == 3 ? m_status3 : m_status2;
    label->setText(text);
    label->setVisible(visible);
    label->repaint();
}

void TfrmHalvVersion::showProgress(bool show) {
    m_progress->setVisible(show);
}

void TfrmHalvVersion::setProgress(int percent) {
    m_progress->setValue(std::clamp(percent, 0, 100));
}

void TfrmHalvVersion::showAbort(bool show) {
    m_abort->setVisible(show);
}

void TfrmHalvVersion::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TfrmHalvVersion::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

bool TfrmHalvVersion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_exePath && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_exePath->isEnabled()) {
        lblAppEXEClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
