/*
 * Tells refused writes from other engine errors and adds the access-denied suffix to their message
 * text.
 */
#include "DbError.h"

#include <sqlcipher/sqlite3.h>

bool IsWriteDenied(const DbError& error) {
    // The low byte is the primary result code, so extended codes such as read-only variants match
    // too.
    switch (error.code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

QString DbErrorText(const DbError& error) {
    return IsWriteDenied(error) ? error.message + QStringLiteral(": File access denied") : error.message;
}
