#pragma once

// A flag set around conversions whose errors are swallowed; while it is set the error filter
// shows nothing. Each thread has its own: the generation run's workers convert values all the
// time, and their conversions say nothing about what the window's thread is doing.
bool IsQuietConversion();
void SetQuietConversion(bool quiet);

// Sets the flag for the life of a scope and puts the previous state back.
class QuietConversionGuard {
public:
    QuietConversionGuard()
        : m_previous(IsQuietConversion()) {
        SetQuietConversion(true);
    }
    ~QuietConversionGuard() { SetQuietConversion(m_previous); }
    QuietConversionGuard(const QuietConversionGuard&) = delete;
    QuietConversionGuard& operator=(const QuietConversionGuard&) = delete;

private:
    bool m_previous;
};
