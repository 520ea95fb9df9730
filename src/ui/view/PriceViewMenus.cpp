#include "PriceViewMenus.h"

#include "app/MainSettings.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Commands that work in this build; the rest stay disabled until their part of the program exists.
const QStringList builtCommands{
    QStringLiteral("mnuFileExit"),
    QStringLiteral("mnuFilePrintableFile"),
    QStringLiteral("mnuFileSelectPriceBook"),
    QStringLiteral("mnuFileSaveAs"),
    QStringLiteral("mnuAdminSaveAsNew"),
    QStringLiteral("mnuAdminGenerate"),
    QStringLiteral("mnuAdminAdjustCategoryList"),
    QStringLiteral("mnuAdminChangeCompanyName"),
    QStringLiteral("mnuAdminChangeEffectiveDate"),
    QStringLiteral("mnuPurchaseOrderAdjustGroupList"),
    QStringLiteral("mnuFileExport"),
    QStringLiteral("mnuFileExportCSV"),
    QStringLiteral("mnuFileExportCSVMEP"),
    QStringLiteral("mnuFileExportXLS"),
    QStringLiteral("mnuOldPricesShow"),
    QStringLiteral("mnuOldPricesFilter"),
    QStringLiteral("mnuOldPricesSelect"),
    QStringLiteral("mnuOptionsMatlLocation"),
    QStringLiteral("mnuOptionsIncludeZero"),
    QStringLiteral("mnuOptionsPricesTo3Decimals"),
    QStringLiteral("mnuOptionsShowZorvanpartnumbers"),
    QStringLiteral("mnuOptionsShowPentracpartnumbers"),
    QStringLiteral("mnuOptionsShowSprindleAbbr"),
    QStringLiteral("mnuOptionsShowListNo"),
    QStringLiteral("mnuOptionsShowCategory"),
    QStringLiteral("mnuOptionsShowGroup"),
    QStringLiteral("mnuOptionsShowPipeMaxLength"),
    QStringLiteral("mnuOptionsShowMultiplier"),
    QStringLiteral("mnuOptionsShowSpanishDescriptions"),
    QStringLiteral("mnuOptionsShoweveryotherrecordincolor"),
    QStringLiteral("mnuOptionsIncreaseFontSize"),
    QStringLiteral("mnuOptionsDecreaseFontSize"),
    QStringLiteral("mnuAdminViewAsCustomer"),
    QStringLiteral("mnuAdminImport"),
    QStringLiteral("mnuAdminRequiretwomouseclickstoeditacell"),
    QStringLiteral("mnuAdminIncludeNoZorvan"),
    QStringLiteral("mnuAdminOnlyNoZorvan"),
    QStringLiteral("mnuAdminShowImportedDesc"),
    QStringLiteral("mnuAdminShowCategory"),
    QStringLiteral("mnuAdminShowGroup"),
    QStringLiteral("mnuAdminCheckPrint"),
    QStringLiteral("mnuAdminUnCheckPrint"),
    QStringLiteral("mnuAdminPrintCheckForLocation"),
    QStringLiteral("mnuAdminChangePrintSettingsFile"),
    QStringLiteral("mnuAdminSavePrintSettings"),
    QStringLiteral("mnuAdminRestorePrintSettings"),
    QStringLiteral("mnuAdminAddPrintFromXLS"),
    QStringLiteral("mnuOptionsAdditionalView"),
    QStringLiteral("mnuPurchaseOrderShow"),
    QStringLiteral("mnuPurchaseOrderShowPOQty"),
    QStringLiteral("mnuPurchaseOrderAddviaSelectmode"),
    QStringLiteral("mnuPurchaseOrderReviewPO"),
    QStringLiteral("mnuPurchaseOrderPrint"),
    QStringLiteral("mnuPurchaseOrderCreate"),
    QStringLiteral("mnuPurchaseOrderCreateCSV"),
    QStringLiteral("mnuPurchaseOrderSendEmail"),
    QStringLiteral("mnuPurchaseOrderEmailParameters"),
    QStringLiteral("mnuPurchaseOrderReviewexistingPOPDF"),
    QStringLiteral("mnuPurchaseOrderReviewexistingPOQPOTXT"),
    QStringLiteral("mnuPurchaseOrderClear"),
    QStringLiteral("mnuPurchaseOrderAddQty"),
    QStringLiteral("mnuPurchaseOrderFolder"),
    QStringLiteral("mnuHelpContents"),
    QStringLiteral("mnuHelpTechSupport"),
    QStringLiteral("mnuHelpWebSite"),
    QStringLiteral("mnuHelpLocations"),
    QStringLiteral("mnuHelpAbout"),
    QStringLiteral("mnuUpdateCheckRun"),
};

} // namespace

QMenu* PriceViewMenus::addMenu(QMainWindow* window, const QString& name, const QString& caption) {
    QMenu* menu = window->menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_menus.insert(name, menu);
    return menu;
}

QAction* PriceViewMenus::add(QMenu* menu, const QString& name, const QString& caption, bool checkable) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(checkable);
    m_actions.insert(name, action);
    return action;
}

void PriceViewMenus::build(QMainWindow* window) {
    using namespace OptionKey;
    const auto S = [](const char* text) { return QString::fromUtf8(text); };

    QMenu* file = addMenu(window, S("mnuFile"), S("File"));
    add(file, S("mnuFilePrintableFile"), S("Printable File"));
    add(file, S("mnuFileExport"), S("Export to file"));
    add(file, S("mnuFileExportCSV"), S("Export to CSV file"));
    add(file, S("mnuFileExportCSVMEP"), S("Export to CSV for MEP"));
    add(file, S("mnuFileExportXLS"), S("Export to XLS file"));
    file->addSeparator();
    add(file, S("mnuFileSelectPriceBook"), S("Select Price Book"));
    add(file, S("mnuFileSaveAs"), S("Save As"));
    file->addSeparator();
    add(file, S("mnuFileExit"), S("Exit"));

    QMenu* options = addMenu(window, S("mnuOptions"), S("Options"));
    add(options, S("mnuOptionsIncludeZero"), S("Include zero priced items"), true);
    add(options, S("mnuOptionsAdditionalView"), S("Additional View of Price Book"));
    add(options, S("mnuOptionsMatlLocation"), S("Set location of Sprindle Matl.mdb"));
    options->addSeparator();
    add(options, PricesTo3Decimals, S("Prices to 3 decimals"), true);
    add(options, ShowZorvan, S("Show Zorvan part numbers"), true);
    add(options, ShowPentrac, S("Show Pentrac part numbers"), true);
    add(options, ShowSprindleAbbr, S("Show Sprindle Abbr"), true);
    add(options, ShowListNo, S("Show Sprindle ListNo"), true);
    add(options, ShowCategory, S("Show Category"), true);
    add(options, ShowGroup, S("Show Group"), true);
    add(options, ShowPipeMaxLength, S("Show Pipe Max Length"), true);
    add(options, ShowMultiplier, S("Show Multiplier"), true);
    add(options, ShowSpanish, S("Show Spanish Descriptions"), true);
    add(options, EveryOtherInColor, S("Show every other record in color"), true);
    options->addSeparator();
    add(options, S("mnuOptionsIncreaseFontSize"), S("Increase Font Size"));
    add(options, S("mnuOptionsDecreaseFontSize"), S("Decrease Font Size"));

    QMenu* po = addMenu(window, S("mnuPurchaseOrder"), S("Purchase Order"));
    add(po, S("mnuPurchaseOrderShow"), S("Show PO Quantities"), true);
    add(po, S("mnuPurchaseOrderShowPOQty"), S("Show only items with a PO Qty"), true);
    add(po, AddViaSelectMode, S("Add via Select mode"), true);
    add(po, ReviewPO, S("Review PO file after creation"), true);
    po->addSeparator();
    add(po, S("mnuPurchaseOrderPrint"), S("Print items in PO"));
    add(po, S("mnuPurchaseOrderCreate"), S("Create PO file"));
    add(po, S("mnuPurchaseOrderCreateCSV"), S("Create CSV file"));
    add(po, S("mnuPurchaseOrderSendEmail"), S("Send Email with PO file"));
    add(po, S("mnuPurchaseOrderReviewexistingPOPDF"), S("Review existing PO PDF"));
    add(po, S("mnuPurchaseOrderReviewexistingPOQPOTXT"), S("Review existing PO QPO/TXT"));
    add(po, S("mnuPurchaseOrderClear"), S("Clear Quantities for new order"));
    add(po, S("mnuPurchaseOrderAddQty"), S("Add Quantities from a QPO file"));
    add(po, S("mnuPurchaseOrderAdjustGroupList"), S("Adjust Mark Up and On Factors of Groups"));
    add(po, S("mnuPurchaseOrderFolder"), S("Folder to save PO files"));
    add(po, S("mnuPurchaseOrderEmailParameters"), S("Email parameters for sending to Halvorn"));

    QMenu* oldPrices = addMenu(window, S("mnuOldPrices"), S("Old Prices"));
    add(oldPrices, S("mnuOldPricesShow"), S("Show Old Price Comparison"), true);
    add(oldPrices, S("mnuOldPricesFilter"), S("Filter to show just price differences"), true);
    add(oldPrices, S("mnuOldPricesSelect"), S("Select PRB to compare prices"));

    QMenu* admin = addMenu(window, S("mnuAdmin"), S("Admin Options"));
    add(admin, S("mnuAdminViewAsCustomer"), S("View as Customer"), true);
    add(admin, RequireTwoClicks, S("Require two mouse clicks to edit a cell"), true);
    add(admin, S("mnuAdminIncludeNoZorvan"), S("Include items with no Zorvan part number"), true);
    add(admin, S("mnuAdminOnlyNoZorvan"), S("Include only items with no Zorvan part number"), true);
    add(admin, S("mnuAdminShowImportedDesc"), S("Show Imported Description"), true);
    add(admin, S("mnuAdminShowCategory"), S("Show Category"), true);
    add(admin, S("mnuAdminShowGroup"), S("Show Group"), true);
    admin->addSeparator();
    add(admin, S("mnuAdminCheckPrint"), S("Check Print for all displayed"));
    add(admin, S("mnuAdminUnCheckPrint"), S("UnCheck Print for all displayed"));
    add(admin, S("mnuAdminPrintCheckForLocation"), S("Check Print based on Available for a Location"));
    add(admin, S("mnuAdminChangePrintSettingsFile"), S("Change \"Print Settings\" designated file"))->setVisible(false);
    add(admin, S("mnuAdminSavePrintSettings"), S("Save Print settings"));
    add(admin, S("mnuAdminRestorePrintSettings"), S("Restore Print settings"));
    add(admin, S("mnuAdminAddPrintFromXLS"), S("Add Print settings from matches in XLS"));
    admin->addSeparator();
    add(admin, S("mnuAdminChangeCompanyName"), S("Change Company Name in current PRB"));
    add(admin, S("mnuAdminChangeEffectiveDate"), S("Change Effective Date in current PRB"));
    add(admin, S("mnuAdminAdjustCategoryList"), S("Adjust Category List"));
    admin->addSeparator();
    add(admin, S("mnuAdminImport"), S("Import"));
    add(admin, S("mnuAdminGenerate"), S("Generate customer PRB files"));
    add(admin, S("mnuAdminSaveAsNew"), S("Save book as New with only Printable items"));

    QMenu* update = addMenu(window, S("mnuUpdateCheck"), S("Update Check"));
    add(update, S("mnuUpdateCheckRun"), S("Update Check"));

    QMenu* help = addMenu(window, S("mnuHelp"), S("Help"));
    add(help, S("mnuHelpContents"), S("Help Contents"));
    add(help, S("mnuHelpWebSite"), S("Web Site"));
    add(help, S("mnuHelpLocations"), S("Halvorn Fire && Fabrication Locations"));
    add(help, S("mnuHelpTechSupport"), S("Technical Support"));
    help->addSeparator();
    add(help, S("mnuHelpAbout"), S("About"));

    for (QAction* action : std::as_const(m_actions)) {
        if (!isBuilt(action->objectName()))
            action->setEnabled(false);
    }
}

QAction* PriceViewMenus::action(const QString& name) const {
    return m_actions.value(name);
}

QMenu* PriceViewMenus::menu(const QString& name) const {
    return m_menus.value(name);
}

bool PriceViewMenus::isBuilt(const QString& name) {
    return builtCommands.contains(name);
}

void PriceViewMenus::applyBookState(bool bookOpen, bool admin) {
    Q_UNUSED(admin);
    // Without a book the menus that work on one are disabled; with a book each command follows
    // whether it exists in this build.
    for (const char* name : {"mnuPurchaseOrder", "mnuOldPrices", "mnuOptions"})
        m_menus.value(QString::fromUtf8(name))->menuAction()->setEnabled(bookOpen);
    for (const char* name : {"mnuFilePrintableFile", "mnuFileExport", "mnuFileExportCSV", "mnuFileExportCSVMEP",
                             "mnuFileExportXLS", "mnuFileSaveAs"}) {
        const QString key = QString::fromUtf8(name);
        m_actions.value(key)->setEnabled(bookOpen && isBuilt(key));
    }
}
