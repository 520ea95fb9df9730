#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PartsTableModel;
class QAction;
class QLabel;
class TfrmPriceView;
struct BookState;

// The "Old Prices" menu: loading the prices of another book into the open one, the Old Price
// column with its caption, the "Old PRB" label, and the filter to the changed prices.
class OldPricesMenu : public QObject {
    Q_OBJECT

public:
    OldPricesMenu(TfrmPriceView& window, PartsTableModel& model, QLabel& label);

    // Where the other book comes from: the price book picker, or what a test names.
    using BookChooser = std::function<QString()>;
    void setBookChooser(BookChooser chooser) { m_chooser = std::move(chooser); }

    // After every refresh: the menu, the column's caption and the label follow the book. True when
    // the Old Price column is shown.
    bool apply(const BookState& book);
    // Another book was opened: the comparison and its filter are off.
    void reset();

    void selectBook();

private:
    void showToggled(bool checked);
    void filterToggled(bool checked);
    QString pickBook();

    TfrmPriceView& m_window;
    PartsTableModel& m_model;
    QLabel& m_label;
    QAction* m_show = nullptr;
    QAction* m_filter = nullptr;
    BookChooser m_chooser;
};
