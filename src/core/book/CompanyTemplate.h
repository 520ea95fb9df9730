#pragma once

#include <QString>

// The company database template "XPrbComp.mdb" is never deleted: the build or the package put it
// there, and an installed copy shares it with every user. Which template the data folder's
// "PrbComp.mdb" was made from, or last upgraded to, is kept beside it instead, so a template
// leads to one upgrade only and the first start's own copy to none.

// True when the data folder's company database already follows this template.
bool CompanyTemplateApplied(const QString& templatePath, const QString& dataFolder);
// Notes that the data folder's company database follows this template (written under a
// temporary name and renamed).
void RecordCompanyTemplate(const QString& templatePath, const QString& dataFolder);
