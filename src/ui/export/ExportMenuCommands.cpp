/*
 * Wires the four File menu export actions, one mode each, to openExport. openExport builds an
 * ExportRequest from the main window's open book, its current filters, the Spanish option and the
 * parts connection, then shows the export window modally, centred over the main window.
 */
#include "ExportMenuCommands.h"

#include "TfrmExport.h"
#include "app/AppState.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>

ExportMenuCommands::ExportMenuCommands(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window) {
    const std::pair<const char*, ExportMode> commands[] = {
        {"mnuFileExport", ExportMode::FixedWidth},
        {"mnuFileExportCSV", ExportMode::Csv},
        {"mnuFileExportCSVMEP", ExportMode::Mep},
        {"mnuFileExportXLS", ExportMode::Xls},
    };
    for (const auto& [name, mode] : commands) {
        // A structured binding cannot be captured by a lambda before C++20, so the mode is first
        // copied into a plain local that each lambda captures by value.
        const ExportMode chosen = mode;
        connect(window.menus().action(QString::fromUtf8(name)), &QAction::triggered, this,
                [this, chosen] { openExport(chosen); });
    }
}

void ExportMenuCommands::openExport(ExportMode mode) {
    // Any edit still open in the grid is committed before the request is built from the book and
    // the filters.
    m_window.commitGridEdit();
    const BookState& book = m_window.opener().book();
    const PartsFilters filters = m_window.currentFilters();
    ExportRequest request;
    request.context.mode = mode;
    request.context.formatVersion = book.formatVersion;
    // These three flags record only whether each filter has text; the filters themselves travel
    // whole in request.filters.
    request.context.hasDescriptionFilter = !filters.description.isEmpty();
    request.context.hasCategoryFilter = !filters.category.isEmpty();
    request.context.hasGroupFilter = !filters.group.isEmpty();
    request.filters = filters;
    request.book.formatVersion = book.formatVersion;
    request.book.keyedByPartNames = book.pentrac;
    // Spanish descriptions are used only when the book has them and the ShowSpanish option is
    // checked.
    request.book.spanishDescriptions =
        book.hasDescSpanish && m_window.menus().action(OptionKey::ShowSpanish)->isChecked();
    request.connection = &m_window.dbmod().aconParts;
    request.dataFolder = App().dataFolder;
    // TfrmExport copies the request. The connection pointer refers to the main window's database
    // module, which outlives this modal window.
    TfrmExport window(request, &m_window);
    CentreOverForm(&window, &m_window);
    window.exec();
}
