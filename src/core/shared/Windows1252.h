#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The single-byte code page of the text files other programs read from us (order files, export
// files): the distributor's ordering people and older copies of the program expect Windows-1252.

// One byte per character; a character the code page cannot hold becomes "?".
QByteArray ToWindows1252(const QString& text);

// Every byte gives one character, so fixed column positions stay where the writer put them.
// The five bytes the code page leaves undefined give the control characters of the same number.
QString FromWindows1252(QByteArrayView bytes);
