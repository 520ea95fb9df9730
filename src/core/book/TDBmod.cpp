/*
 * Wires each data set of the data module to its connection once at construction, closes the
 * connections at destruction, keeps the report of the last repair, and empties a data set row by
 * row.
 */
#include "TDBmod.h"
#include "app/SettingsStore.h"

TDBmod* DBmod = nullptr;

TDBmod::TDBmod() {
    for (DataSet* ds :
         {&adsParts, &adsSystem, &adsPartsPO, &adsPartsAbbrs, &adsSelectMatl, &adsKinds, &adsTypes, &adsPartsTemp})
        ds->setConnection(&aconParts);
    adsCategories.setConnection(&aconCategories);
    for (DataSet* ds : {&adsPartsTmp, &adsSystemTmp, &adsPartsTmpAbbrs})
        ds->setConnection(&aconPartsTmp);
    adsCategoriesTmp.setConnection(&aconCategoriesTmp);
    adsCompany.setConnection(&aconCompany);
    adsCompanyTmp.setConnection(&aconCompanyTmp);
    for (DataSet* ds : {&adsMatl, &adsAbbrs, &adsFinishes, &adsMatlSystem, &adsBranches, &adsLabor, &adsWeldOutlet,
                        &adsPipe, &adsPPH, &adsAltPentrac})
        ds->setConnection(&aconMatl);
    adsGroups.setConnection(&aconGroups);
    adsGroupsTmp.setConnection(&aconGroupsTmp);
    adsSynonyms.setConnection(&aconSyns);
}

TDBmod::~TDBmod() {
    closeAll();
}

void TDBmod::closeAll() {
    for (Connection* connection : {&aconParts, &aconCategories, &aconPartsTmp, &aconCategoriesTmp, &aconCompany,
                                   &aconCompanyTmp, &aconMatl, &aconGroups, &aconGroupsTmp, &aconSyns})
        connection->close();
}

bool TDBmod::RepairDatabase(const QString& path) {
    // The report is stored whatever the result, so lastRepair() describes this call even when it
    // returns false.
    m_lastRepair = RepairDatabaseWithReport(path, DatabasePassword());
    return m_lastRepair.result;
}

void TDBmod::DeleteAllRows(DataSet& dataSet) {
    if (!dataSet.isOpen())
        return;
    dataSet.first();
    // Each pass deletes the first row. A remove that fails ends the loop, so a row that cannot be
    // deleted cannot make it spin forever.
    while (!dataSet.isEmpty()) {
        if (!dataSet.remove())
            break;
        dataSet.first();
    }
}
