#pragma once

#include <QString>

#include <expected>

// Copies of a price book file: "Save As" and the temporary-name writing every new book goes
// through, so that a reader never sees a half-written file under its final name.

// The target Save As offers: folder (with a trailing separator) + trimmed name.
QString SaveAsTarget(const QString& folder, const QString& name);
// "Save" is possible exactly when the target is not the open book itself: the texts compared in
// lower case, and also the files themselves (a link or another spelling of the same file).
bool SaveAsAllowed(const QString& sourcePath, const QString& folder, const QString& name);
// The name field after editing: cleaned, cut before its first "." and given ".prb"; empty when
// nothing of a name is left.
QString SaveAsFileName(const QString& typed);

// True when both texts name the same file (also through links); false when either is missing.
bool IsSameFile(const QString& a, const QString& b);

enum class BookCopyError {
    SameFile, // the target is the source itself
    Failed,   // reading, writing or renaming failed
};

// Copies source to target byte for byte: written under a temporary name in the target's folder
// and renamed over the target when complete, so an existing target is only replaced by a whole
// copy. The caller asks before replacing.
std::expected<void, BookCopyError> CopyBookFile(const QString& sourcePath, const QString& targetPath);

// Copies a book through the engine (its online backup, under a read transaction of the source),
// so the copy is one consistent state of the book even while another program writes it or a
// crashed writer left its journal (which the open of the source rolls back first). The copy is
// written under a temporary name, checked page by page, and renamed over the target only when
// the check passes. The caller asks before replacing.
std::expected<void, BookCopyError> CopyBookConsistent(const QString& sourcePath, const QString& targetPath,
                                                      const QString& password);

// Removes what copies and imports to path that ended abruptly left beside it: the hidden
// temporary files ".NAME.XXXXXX" that are never complete.
void RemoveLeftoverSiblings(const QString& path);

// A temporary file name in the folder of path, unique, for writing path's content first.
QString TemporarySibling(const QString& path);
// Renames from over to (replacing it); false when that failed.
bool ReplaceFile(const QString& from, const QString& to);

// Asks "Over Write" when the Save As target exists: true when there is none or on Yes.
bool ConfirmSaveAsTarget(const QString& folder, const QString& name);
// The copy of Save As (the caller has closed the book's connections and confirmed the target):
// shows "Could not copy file" on failure. True when the copy is there.
bool CopyBookAs(const QString& sourcePath, const QString& folder, const QString& name);
// Both: the question, then the copy.
bool SaveBookAs(const QString& sourcePath, const QString& folder, const QString& name);
