#pragma once

#include <QByteArrayView>

struct sqlite3;

// LIKE that ignores the case of every letter, not only of A to Z: "válvula" finds
// "VÁLVULA DE BOLA", as the descriptions of the books have always been searched. "%" stands for
// any text, "_" for one character, and the escape character (LIKE ... ESCAPE '\') takes the next
// character as it is. Registered in place of the engine's own LIKE on every connection.
int RegisterCaseInsensitiveLike(sqlite3* db);

// The same match outside SQL, on UTF-8 texts; escape 0 for none. An escape at the end of the
// pattern matches nothing, as in SQL.
bool LikeMatches(QByteArrayView pattern, QByteArrayView text, char32_t escape = 0);
