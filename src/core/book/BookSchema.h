#pragma once

#include "engine/SchemaCheck.h"

#include <QList>
#include <QString>

class Connection;

// What every reader of a price book needs of it: a real Parts table with the columns every book
// has (a book without them cannot be shown); System, Categories and Abbr, which books of some ages
// lack, must be real tables where the file has them.
QList<TableNeed> PriceBookNeeds();

// Empty when the open file can be read as a price book; otherwise why not, in words that follow
// "is not a price book: ".
QString PriceBookProblem(const Connection& book);

// What readers of a groups database need: the group list with its factors; its System row
// (the version) where the file has one.
QList<TableNeed> GroupsDatabaseNeeds();

// What readers of a company database need: the company list (older files lack some of its
// columns, which readers take as empty).
QList<TableNeed> CompanyDatabaseNeeds();

// What readers of a material database need: its items; the other tables they read where the
// file has them (older files lack some, which readers report themselves).
QList<TableNeed> MaterialDatabaseNeeds();

// "The file NAME is not a price book: PROBLEM."
QString NotAPriceBookText(const QString& path, const QString& problem);
