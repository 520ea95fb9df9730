#include "CommittedFixtures.h"

#include <QFile>

QByteArray CommittedFixture(const QString& relativePath) {
    QFile file(QStringLiteral(HALVORN_TEST_FIXTURES) + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
