#include "ProgramError.h"

#include <boost/stacktrace/stacktrace.hpp>

#include <algorithm>

namespace {

constexpr std::size_t MostFrames = 64;

} // namespace

std::vector<const void*> StackFrames(int skip) {
    // Addresses only: names are looked up when a report is written, which is rare.
    const boost::stacktrace::stacktrace trace(static_cast<std::size_t>(std::max(skip, 0)) + 1, MostFrames);
    std::vector<const void*> frames;
    frames.reserve(trace.size());
    for (const boost::stacktrace::frame& frame : trace)
        frames.push_back(frame.address());
    return frames;
}

ProgramError::ProgramError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_frames(StackFrames(1)) {}

ProgramError NotAnIntegerError(const QString& typed, const QString& field) {
    return ProgramError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(typed, field));
}

ProgramError NotANumberError(const QString& typed, const QString& field) {
    return ProgramError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(typed, field));
}
