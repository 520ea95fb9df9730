#pragma once

#include "export/ExportColumns.h"

#include <QObject>

class TfrmPriceView;

// The File menu's four exports: each opens the export window in its mode over the main window.
class ExportMenuCommands : public QObject {
    Q_OBJECT

public:
    explicit ExportMenuCommands(TfrmPriceView& window);

    void openExport(ExportMode mode);

private:
    TfrmPriceView& m_window;
};
