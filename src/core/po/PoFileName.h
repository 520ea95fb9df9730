#pragma once

#include <QString>

#include <optional>

// The path of a PO file from the name the user typed: ".QPO" unless the name holds a ".", in
// which case the extension is everything from the first "." on ("May order.txt", "x.y.z").
// The part before it loses "/", "\", "*", "." and "?" and anything up to a drive colon
// ("a/b?c" gives "abc.QPO"). Nothing when what remains would not be a file in the PO folder.
std::optional<QString> PoFilePath(const QString& poFolder, const QString& typedName);
