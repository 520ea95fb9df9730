#include "TFrmSplash.h"

#include "app/AppState.h"
#include "app/ProgramLog.h"
#include "app/SplashTexts.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* addLabel(QVBoxLayout* layout, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return label;
}

constexpr int titlePointSize = 40;
constexpr int margin = 8;

} // namespace

TFrmSplash::TFrmSplash(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("FrmSplash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFixedSize(475, 297);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, 4);
    layout->setSpacing(1);
    m_title = addLabel(layout, QStringLiteral("lblTitle"), this);
    QFont titleFont(QStringLiteral("Arial Black"), titlePointSize, QFont::Bold, true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: #00008b;"));
    m_version = addLabel(layout, QStringLiteral("lblVersion"), this);
    m_materialTable = addLabel(layout, QStringLiteral("lblMatlTable"), this);
    m_credit = addLabel(layout, QStringLiteral("lblCredit"), this);
    m_support = addLabel(layout, QStringLiteral("lblSupport"), this);
    m_support->setCursor(Qt::PointingHandCursor);
    m_support->installEventFilter(this);
    m_osName = addLabel(layout, QStringLiteral("lblWindows"), this);
    m_statistics = addLabel(layout, QStringLiteral("lblStatistics"), this);
    m_exeFolder = addLabel(layout, QStringLiteral("lblExeFolder"), this);
    m_mdbFolder = addLabel(layout, QStringLiteral("lblMdbFolder"), this);
    m_userDataFolder = addLabel(layout, QStringLiteral("lblUserDataFolder"), this);
    m_trace = addLabel(layout, QStringLiteral("lblTrace"), this);
    m_trace->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_trace->hide();
    layout->addStretch();
    m_warning = new QPushButton(this);
    m_warning->setObjectName(QStringLiteral("btnWarning"));
    // The notice says how to get the window out of the way: a click does it.
    connect(m_warning, &QPushButton::clicked, this, &QWidget::hide);
    m_warning->hide();
    layout->addWidget(m_warning);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    SetSplashTraceSink([this](const QString& text) { showTrace(text); });
    TraceLine(QStringLiteral("Splash Create"));
    m_freeMb = FreeMegabytes(App().programFolder);
}

TFrmSplash::~TFrmSplash() {
    SetSplashTraceSink({});
}

void TFrmSplash::showTrace(const QString& text) {
    m_trace->setText(text);
    m_trace->show();
    m_trace->repaint();
}

void TFrmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TraceLine(QStringLiteral("Splash formshow"));
    fillCaptions();
    TraceLine(QStringLiteral("Splash captions shown"));
    setFixedHeight(275);
    checkDiskSpace();
    TraceLine(QStringLiteral("Splash disk space checked"));
}

void TFrmSplash::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Borderless, so a thin frame keeps it apart from the windows behind it.
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 139));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFrmSplash::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        TraceLine(QStringLiteral("Splash Activated"));
    return QWidget::event(event);
}

bool TFrmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_support && event->type() == QEvent::MouseButtonRelease) {
        QUrl mail(QStringLiteral("mailto:") + App().supportEmail);
        mail.setQuery(QStringLiteral("subject=") + QString::fromUtf8(QUrl::toPercentEncoding(SupportRequestSubject(
                                                       App().applicationTitle, App().programVersion))));
        prompter().openDocument(mail.toString(QUrl::FullyEncoded));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmSplash::fillCaptions() {
    const AppState& app = App();
    m_title->setText(app.applicationTitle);
    fitTitle();
    m_version->setText(QStringLiteral("Version  ") + app.programVersion);
    m_credit->setText(QStringLiteral("Developed by Orvin Labs"));
    const QString support = QStringLiteral("Tech Support: ") + app.supportEmail;
    m_support->setText(support);
    QString osName = app.osProductName;
    if (!app.osShortName.isEmpty())
        osName += QStringLiteral("  (") + app.osShortName + QLatin1Char(')');
    m_osName->setText(osName);
    m_statistics->setText(support);
    m_materialTable->clear();
    m_userDataFolder->setText(QString());
    m_exeFolder->setText(QStringLiteral("EXE folder: ") + app.programFolder);
    m_mdbFolder->setText(QStringLiteral("MDB folder: ") + app.mdbFolder);
}

void TFrmSplash::checkDiskSpace() {
    if (m_freeMb <= 0)
        return;
    const QString home = QDir::homePath();
    const SplashDiskInfo info =
        SplashDiskCheck(VolumeName(App().programFolder), m_freeMb, VolumeName(home), FreeMegabytes(home));
    m_statistics->setText(info.statisticsLine);
    if (!info.warning.isEmpty())
        showDiskWarning(info.warning, info.warningVolume);
}

void TFrmSplash::showDiskWarning(const QString& text, const QString& volume) {
    const QFontMetrics metrics(m_warning->font());
    // The button spans the window less its margins and its own padding.
    const int room = width() - 2 * margin - 2 * style()->pixelMetric(QStyle::PM_ButtonMargin) - 8;
    QString shown = text;
    const qsizetype at = volume.isEmpty() ? -1 : text.indexOf(volume);
    if (metrics.horizontalAdvance(text) > room && at >= 0) {
        // Too long for one line: the request on the first line with the path shortened in its
        // middle as far as needed, the rest on the second.
        QString before = text.left(at);
        QString after = text.mid(at + volume.size());
        QString rest;
        if (const qsizetype end = after.indexOf(QLatin1Char(':')); end >= 0) {
            rest = after.mid(end + 1).trimmed();
            after = after.left(end + 1);
        }
        const int left = room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        shown = before + metrics.elidedText(volume, Qt::ElideMiddle, std::max(left, 0)) + after;
        if (!rest.isEmpty())
            shown += QLatin1Char('\n') + rest;
    }
    m_warning->setText(shown);
    m_warning->setToolTip(text);
    m_warning->show();
}

void TFrmSplash::fitTitle() {
    // The title keeps its size unless the window is too narrow for it at that size.
    QFont font = m_title->font();
    font.setPointSize(titlePointSize);
    const int room = width() - 2 * margin;
    while (font.pointSize() > 12 && QFontMetrics(font).horizontalAdvance(m_title->text()) > room)
        font.setPointSize(font.pointSize() - 1);
    m_title->setFont(font);
}
