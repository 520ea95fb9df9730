#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QTextStream>

// The command line's standard output and error: one stream of each for the whole program (every
// stream keeps a buffer of its own, so two on the same file could print out of order).
//
// Both print through TerminalSafeText: descriptions, sizes, part numbers and names come from
// books and files that anyone may have written, and an escape sequence printed as it stands
// retitles, recolours or clears the user's terminal. Every command prints through these two.
QTextStream& out();
QTextStream& err();

// A progress bar's own carriage return: the stream's text so far is written, then the line begins
// again (every carriage return in the text itself is replaced).
void StartLineAgain(QTextStream& stream);

// The length of the control character at the start of UTF-8 text: 1 for a C0 control (tab and line
// feed excepted) or DEL, 2 for a C1 control (U+0080 to U+009F); 0 for anything else, and 0 for a
// lone 0xC2 byte at the end (the caller may not have its second byte yet).
qsizetype TerminalControlLength(QByteArrayView utf8);

// False for a byte that starts no control character (the quick test of a long output's loop).
inline bool MayStartTerminalControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || byte == 0xC2;
}

// What takes a control character's place.
inline constexpr QByteArrayView TerminalReplacement("\xEF\xBF\xBD"); // U+FFFD

// UTF-8 text made harmless on a terminal, piece by piece as a stream writes it: every control
// character becomes U+FFFD, except tab and line feed; a carriage return just before a line feed
// is dropped (the program's own messages end their lines with CR LF). A character or a CR LF
// split between two pieces is handled whole.
class TerminalSafeText {
public:
    void append(QByteArray& safe, QByteArrayView utf8);
    // What is held back at the end of the text (a CR, a first byte of a character).
    void finish(QByteArray& safe);

private:
    QByteArray m_held;
};
