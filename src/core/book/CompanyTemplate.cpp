/*
 * Records which company template the data folder's company database follows by writing the SHA-256
 * hex digest of the template file to XPrbComp.applied in the data folder. The applied check
 * recomputes the digest and compares it with that stamp. A template that cannot be read gives an
 * empty digest, so it is never reported as applied and never recorded.
 */
#include "CompanyTemplate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QString stampPath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("XPrbComp.applied"));
}

QByteArray fingerprint(const QString& templatePath) {
    QFile file(templatePath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

} // namespace

bool CompanyTemplateApplied(const QString& templatePath, const QString& dataFolder) {
    const QByteArray wanted = fingerprint(templatePath);
    QFile stamp(stampPath(dataFolder));
    // Only the first 200 bytes are read, which holds the 64-character hex digest; trimmed() drops
    // the newline that RecordCompanyTemplate writes after it. A missing stamp file makes the open
    // fail and the result false.
    return !wanted.isEmpty() && stamp.open(QIODevice::ReadOnly) && stamp.read(200).trimmed() == wanted;
}

void RecordCompanyTemplate(const QString& templatePath, const QString& dataFolder) {
    const QByteArray value = fingerprint(templatePath);
    if (value.isEmpty())
        return;
    QSaveFile stamp(stampPath(dataFolder));
    if (stamp.open(QIODevice::WriteOnly)) {
        stamp.write(value + '\n');
        stamp.commit();
    }
}
