#pragma once

#include <QByteArray>
#include <QString>

// The content of a small file committed under tests/fixtures ("po/Riverside.QPO"); empty when
// it is missing.
QByteArray CommittedFixture(const QString& relativePath);
