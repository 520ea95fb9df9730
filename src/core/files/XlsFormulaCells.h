#pragma once

#include <QList>
#include <QString>

struct XlsCell {
    int row = 0;    // from 0
    int column = 0; // from 0
};

// The cells of the first worksheet of an .xls (BIFF5/BIFF8) workbook that hold formulas, found by walking the
// compound file and the sheet's records. Empty when there are none or the file cannot be walked; every offset
// and chain read from the file is checked.
QList<XlsCell> FindXlsFormulaCells(const QString& path);
