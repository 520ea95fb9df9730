#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

// The base of the program's own errors. It keeps the return addresses of the stack where it was
// raised, so that an error report names the function that failed, not the one that caught it.
class ProgramError : public std::runtime_error {
public:
    explicit ProgramError(const QString& message);

    QString message() const { return QString::fromUtf8(what()); }
    // Innermost first: the constructor's caller, then its callers.
    const std::vector<const void*>& frames() const { return m_frames; }

private:
    std::vector<const void*> m_frames;
};

// Return addresses of the calling thread's stack, innermost first, skipping this function and
// `skip` of its callers.
std::vector<const void*> StackFrames(int skip = 0);

// Errors of what a user typed into a field that cannot hold it, worded as the error filter
// recognises them ("Invalid Input", "Not a valid entry").
ProgramError NotAnIntegerError(const QString& typed, const QString& field);
ProgramError NotANumberError(const QString& typed, const QString& field);
