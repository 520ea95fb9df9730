/*
 * Drives the Old Prices menu of the price view window. apply is called with the book state and
 * uses OldPriceViewOf to set the menu's visibility, whether Show and Filter are enabled, the
 * column caption and the label. reset turns the comparison and its filter off. Select asks
 * m_chooser for another book's path, compares it with the open book through the two parts
 * connections while showing progress, and on success turns Show on and reloads the parts. Toggling
 * Filter installs or removes the old-price condition and reloads.
 */
#include "OldPricesMenu.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "book/TfrmPRBsel.h"
#include "export/OldPriceComparison.h"
#include "shared/WindowPlacement.h"
#include "view/PartsTableModel.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

OldPricesMenu::OldPricesMenu(TfrmPriceView& window, PartsTableModel& model, QLabel& label)
    : QObject(&window)
    , m_window(window)
    , m_model(model)
    , m_label(label)
    , m_show(window.menus().action(QStringLiteral("mnuOldPricesShow")))
    , m_filter(window.menus().action(QStringLiteral("mnuOldPricesFilter")))
    , m_chooser([this] { return pickBook(); }) {
    connect(m_show, &QAction::triggered, this, &OldPricesMenu::showToggled);
    connect(m_filter, &QAction::triggered, this, &OldPricesMenu::filterToggled);
    connect(window.menus().action(QStringLiteral("mnuOldPricesSelect")), &QAction::triggered, this,
            &OldPricesMenu::selectBook);
    // The label stays hidden until apply decides otherwise.
    m_label.hide();
}

bool OldPricesMenu::apply(const BookState& book) {
    const OldPriceView view =
        OldPriceViewOf(book.oldPricesAvailable, book.oldPrb, book.oldPrbDate, m_show->isChecked());
    m_window.menus().menu(QStringLiteral("mnuOldPrices"))->menuAction()->setVisible(view.menuVisible);
    m_show->setEnabled(view.showEnabled);
    m_filter->setEnabled(view.filterEnabled);
    m_model.setOldPriceCaption(view.caption);
    m_label.setText(view.labelText);
    m_label.setVisible(view.labelVisible);
    return view.columnVisible;
}

void OldPricesMenu::reset() {
    m_show->setChecked(false);
    m_filter->setChecked(false);
    m_window.setOldPriceFilter({});
    m_label.clear();
    m_label.hide();
}

void OldPricesMenu::showToggled(bool checked) {
    // The filter only makes sense while the comparison is shown.
    if (!checked && m_filter->isChecked()) {
        // Unchecking Filter in code emits no triggered signal, so filterToggled is called
        // directly. It reloads the parts, and this path returns without refreshColumnVisibility.
        m_filter->setChecked(false);
        filterToggled(false);
        return;
    }
    m_window.refreshColumnVisibility();
}

void OldPricesMenu::filterToggled(bool checked) {
    m_window.setBusy(true);
    m_window.commitGridEdit();
    // An empty SqlCondition removes the filter.
    m_window.setOldPriceFilter(checked ? OldPriceFilter() : SqlCondition{});
    m_window.opener().RefreshParts();
    m_window.setBusy(false);
}

void OldPricesMenu::selectBook() {
    const QString path = m_chooser();
    // An empty path means nothing was chosen, and nothing changes.
    if (path.isEmpty())
        return;
    m_window.commitGridEdit();
    m_window.setBusy(true);
    m_window.startStatus();
    TDBmod& db = m_window.dbmod();
    // The progress is painted at once; no other event runs while the book is being written (a
    // queued request or the maintenance timer could otherwise close the book under the loop).
    const auto progress = [this](const QString& text) { m_window.showStatus(text); };
    const std::optional<OldPriceResult> result = CompareWithOldBook(db.aconParts, db.aconPartsTmp, path, progress);
    // On a failed comparison the Show check and the grid stay as they were. The status and busy
    // state are ended in both cases.
    if (result) {
        m_show->setChecked(true);
        m_window.opener().RefreshParts();
    }
    m_window.endStatus();
    m_window.setBusy(false);
}

QString OldPricesMenu::pickBook() {
    // The picker names its choice through the open book's folder and name, and keeps it as the
    // book to open next time: both are put back, so the open book stays the default one.
    AppState& app = App();
    const QString folder = app.prbFolder;
    const QString file = app.defaultPrb;
    SettingsStore& store = Settings();
    // Returns a null QString for a missing key, so restore can tell a missing key, which is
    // removed, from an empty one, which is written back.
    const auto saved = [&store](const QString& key) {
        return store.contains(QStringLiteral("Settings"), key) ? store.text(QStringLiteral("Settings"), key)
                                                               : QString();
    };
    const QString savedFolder = saved(QStringLiteral("PRBFolder"));
    const QString savedFile = saved(QStringLiteral("DefaultPrb"));

    QString chosen;
    {
        // The block ends the picker's life before the old folder and name are put back.
        TfrmPRBsel picker(&m_window);
        CentreOverForm(&picker, &m_window);
        if (picker.exec() == QDialog::Accepted)
            chosen = app.prbFolder + app.defaultPrb;
    }
    app.prbFolder = folder;
    app.defaultPrb = file;
    const auto restore = [&store](const QString& key, const QString& value) {
        if (value.isNull())
            store.remove(QStringLiteral("Settings"), key);
        else
            store.setText(QStringLiteral("Settings"), key, value);
    };
    restore(QStringLiteral("PRBFolder"), savedFolder);
    restore(QStringLiteral("DefaultPrb"), savedFile);
    // Writes the restored keys to storage at once.
    store.sync();
    return chosen;
}
