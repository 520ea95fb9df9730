#pragma once

#include <QObject>

class TfrmPriceView;

// The Admin menu's "Import": the import window over the main window; a new base price book
// becomes the default book and is opened.
class ImportMenuCommand : public QObject {
    Q_OBJECT

public:
    explicit ImportMenuCommand(TfrmPriceView& window);

    void openImport();

private:
    TfrmPriceView& m_window;
};
