#include "SettingsTable.h"

namespace {

using T = SettingType;
using D = SettingDefault;

constexpr SettingSpec table[] = {
    // Section "Settings": the main window reads it at start and writes it at shutdown.
    {"Settings", "Left", T::Integer, D::Literal, "20", -32768, 32767},
    {"Settings", "Top", T::Integer, D::Literal, "20", -32768, 32767},
    {"Settings", "MainHeight", T::Integer, D::Literal, "540", 100, 16384},
    {"Settings", "MainWidth", T::Integer, D::Literal, "654", 100, 16384},
    {"Settings", "MainState", T::Text, D::Literal, ""},
    {"Settings", "DefaultPrb", T::Text, D::Literal, "Defprices.prb"},
    {"Settings", "PRBFolder", T::Text, D::DefaultFolder, ""},
    {"Settings", "POFolder", T::Text, D::DefaultFolder, ""},
    {"Settings", "DataFolder", T::Text, D::DefaultFolder, ""},
    {"Settings", "SourceDir", T::Text, D::ProgramFolder, ""},
    {"Settings", "GenerationJobs", T::Integer, D::Literal, "1", 1, 16},
    {"Settings", "MatlDirFile", T::Text, D::MatlPath, ""},
    {"Settings", "PRPfile", T::Text, D::Literal, "PRBprint.prp"},
    {"Settings", "EmailJobName", T::Text, D::Literal, ""},
    {"Settings", "EmailPoNumber", T::Text, D::Literal, ""},
    {"Settings", "EmailAddress", T::Text, D::Literal, ""},
    {"Settings", "EmailName", T::Text, D::Literal, ""},
    {"Settings", "EmailBody", T::Text, D::Literal, ""},
    {"Settings", "EmailSendTo", T::Text, D::Literal, ""},
    {"Settings", "EmailSendToCC", T::Text, D::Literal, ""},
    {"Settings", "EmailSendToCC2", T::Text, D::Literal, ""},
    {"Settings", "EmailSendToChk", T::Truth, D::Literal, "1"},
    {"Settings", "EmailSendToCCChk", T::Truth, D::Literal, "0"},
    {"Settings", "EmailSendToCC2Chk", T::Truth, D::Literal, "0"},
    {"Settings", "EmailSMTPuseCustom", T::Truth, D::Literal, "0"},
    {"Settings", "EmailSMTPHost", T::Text, D::Literal, ""},
    {"Settings", "EmailSMTPPort", T::Integer, D::Literal, "25", 1, 65535},
    {"Settings", "EmailSMTPSSL", T::Truth, D::Literal, "0"},
    {"Settings", "EmailSMTPAuthorization", T::Truth, D::Literal, "0"},
    {"Settings", "EmailSMTPAuthAccount", T::Text, D::Literal, ""},
    {"Settings", "EmailSMTPAcceptSelfSigned", T::Truth, D::Literal, "0"},
    // The SMTP password never lands in this file: it lives in the desktop's keyring.
    // The distributor's SMTP server and the domain of its branch addresses, for a deployment to set.
    {"Settings", "EmailDefaultSMTPHost", T::Text, D::Literal, "smtp.halvornfire.com"},
    {"Settings", "EmailDomain", T::Text, D::Literal, "halvornfire.com"},
    {"Settings", "mnuOptionsPricesTo3Decimals", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowZorvanpartnumbers", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowPentracpartnumbers", T::Truth, D::Literal, "1"},
    {"Settings", "mnuOptionsShowSprindleAbbr", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowListNo", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowCategory", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowGroup", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowPipeMaxLength", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowMultiplier", T::Truth, D::Literal, "0"},
    {"Settings", "mnuOptionsShowSpanishDescriptions", T::Truth, D::Literal, "0"},
    {"Settings", "mnuAdminRequiretwomouseclickstoeditacell", T::Truth, D::Literal, "1"},
    {"Settings", "mnuOptionsShoweveryotherrecordincolor", T::Truth, D::Literal, "0"},
    // The grid font: 8 points is the smallest the font commands give, 72 the largest.
    {"Settings", "FontSize", T::Integer, D::Literal, "8", 8, 72},
    {"Settings", "mnuPurchaseOrderReviewPO", T::Truth, D::Literal, "0"},
    {"Settings", "mnuPurchaseOrderAddviaSelectmode", T::Truth, D::Literal, "0"},
    {"Settings", "IncludeLabor", T::Truth, D::Literal, "1"},
    {"Settings", "Plant", T::Text, D::Literal, ""},
    // The key of every database file; kept out of the code.
    {"Settings", "DatabasePassword", T::Text, D::Literal, HALVORN_DEFAULT_DATABASE_PASSWORD},
    {"Settings", "SupportEmail", T::Text, D::Literal, "support@halvornfire.com"},
    // The PO recipient while developer diagnostics are on ("OrvinShow.xxx").
    {"Settings", "DeveloperEmail", T::Text, D::Literal, "developer@orvinlabs.com"},
    {"Settings", "WebSite", T::Text, D::Literal, "https://www.halvornfire.com/"},
    {"Settings", "LocationsPage", T::Text, D::Literal, "https://www.halvornfire.com/locations"},
    // Where the update check finds the version list and the update archives (https unless a
    // scheme is given; archives are installed only with a valid signature either way).
    {"Settings", "UpdateHost", T::Text, D::Literal, "https://update.halvornfire.com"},
    {"Settings", "UpdateHost2", T::Text, D::Literal, "https://www.halvornfire.com/update"},

    // Section "PrintPO": the PO total and the PO print window.
    {"PrintPO", "POMarkup", T::Text, D::Literal, "1.0"},
    {"PrintPO", "rdoMarkup", T::Text, D::Literal, "MarkTxt"},
    {"PrintPO", "FolderDir", T::Text, D::DataFolder, ""},

    // Section "Print": the printable price book.
    {"Print", "LinesPerPage", T::Integer, D::Literal, "60", 10, 1000},
    {"Print", "Margin", T::Integer, D::Literal, "10", 0, 200},
    {"Print", "PageBreaks", T::Truth, D::Literal, "1"},
    {"Print", "CatPageBreaks", T::Truth, D::Literal, "1"},
    {"Print", "GroupPageBreaks", T::Truth, D::Literal, "1"},
    {"Print", "GroupBreaks", T::Truth, D::Literal, "0"},
    {"Print", "SelectedGroup", T::Truth, D::Literal, "0"},
    {"Print", "ListNoChecked", T::Truth, D::Literal, "0"},
    {"Print", "FolderDir", T::Text, D::DataFolder, ""},

    // Section "Export": export of the displayed parts.
    {"Export", "TextFilter", T::Truth, D::Literal, "1"},
    {"Export", "Title", T::Truth, D::Literal, "1"},
    {"Export", "Quotes", T::Truth, D::Literal, "1"},
    {"Export", "RemoveSpaces", T::Truth, D::Literal, "1"},
    {"Export", "ReplaceChar", T::Text, D::Literal, ";"},
    {"Export", "RepFileName", T::Text, D::Literal, "HalvExport.TXT"},
    {"Export", "CSVFileName", T::Text, D::Literal, "HalvCSV.TXT"},
    {"Export", "CSVMEPFileName", T::Text, D::Literal, "HalvMEPCSV.CSV"},
    {"Export", "XLSFileName", T::Text, D::Literal, "HalvExport.XLSX"},
    {"Export", "ExportDir", T::Text, D::DataFolder, ""},
    {"Export", "MEPExportDir", T::Text, D::DataFolder, ""},
    // The column boxes of "Ordering priority": their places (steps of 16) and checks.
    {"Export", "ZorvanTop", T::Integer, D::Literal, "16"},
    {"Export", "PentracTop", T::Integer, D::Literal, "32"},
    {"Export", "AbbrTop", T::Integer, D::Literal, "48"},
    {"Export", "SizesTop", T::Integer, D::Literal, "64"},
    {"Export", "DescTop", T::Integer, D::Literal, "80"},
    {"Export", "FinishTop", T::Integer, D::Literal, "96"},
    {"Export", "PriceTop", T::Integer, D::Literal, "112"},
    {"Export", "ListnoTop", T::Integer, D::Literal, "128"},
    {"Export", "ZorvanChecked", T::Truth, D::Literal, "1"},
    {"Export", "PentracChecked", T::Truth, D::Literal, "1"},
    {"Export", "AbbrChecked", T::Truth, D::Literal, "1"},
    {"Export", "SizesChecked", T::Truth, D::Literal, "1"},
    {"Export", "DescChecked", T::Truth, D::Literal, "1"},
    {"Export", "FinishChecked", T::Truth, D::Literal, "1"},
    {"Export", "PriceChecked", T::Truth, D::Literal, "1"},
    {"Export", "ListnoChecked", T::Truth, D::Literal, "1"},

    // Section "POExport": the PO as CSV.
    {"POExport", "Folder", T::Text, D::DataFolder, ""},
    {"POExport", "ReplaceChar", T::Text, D::Literal, ";"},

    // Section "ImportSettings": columns of an imported spreadsheet, 0-based, up to "ZZ".
    {"ImportSettings", "ColPentrac", T::Integer, D::Literal, "1", 0, 701},
    {"ImportSettings", "ColDescription", T::Integer, D::Literal, "2", 0, 701},
    {"ImportSettings", "ColPrice", T::Integer, D::Literal, "5", 0, 701},
};

} // namespace

std::span<const SettingSpec> AllSettings() {
    return table;
}

const SettingSpec* FindSetting(const QString& section, const QString& key) {
    for (const SettingSpec& spec : table) {
        if (section == QLatin1String(spec.section) && key == QLatin1String(spec.key))
            return &spec;
    }
    return nullptr;
}
