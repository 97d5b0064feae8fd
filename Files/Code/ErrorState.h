#pragma once
// The switches of runtime error reporting that layers above the runtime set
// or read without reporting anything themselves: suppression and whether a
// report happened, whether errors are raised as script exceptions yet, and
// the routine a shown fatal error runs. Reports themselves go through the
// error hook (Files/Base/ErrorHook.h).

// While set, a report only sets ErrorRaised.
extern bool SuppressErrors;
// A report happened since the flag was last cleared.
extern bool ErrorRaised;

// Once the game's code is loaded, errors are raised as script exceptions
// instead of being shown; the loader switches this after its main pass.
void Error_SetCodeLoaded(bool loaded);
bool Error_CodeLoaded();

// Run once for every fatal error shown, after the game is marked as aborted:
// the frame loop installs the routine that ends the game at the frame's end.
// Null installs nothing.
using FatalErrorRoutine = void (*)();
void Error_InstallFatalRoutine(FatalErrorRoutine routine);

// Probes a value silently: suppresses reports for its lifetime and restores
// both SuppressErrors and ErrorRaised afterwards; Raised() tells whether a
// report happened inside.
class ErrorProbe {
public:
    ErrorProbe() : m_suppress(SuppressErrors), m_raised(ErrorRaised) {
        SuppressErrors = true;
        ErrorRaised = false;
    }
    ~ErrorProbe() {
        SuppressErrors = m_suppress;
        ErrorRaised = m_raised;
    }
    ErrorProbe(const ErrorProbe&) = delete;
    ErrorProbe& operator=(const ErrorProbe&) = delete;
    bool Raised() const { return ErrorRaised; }

private:
    bool m_suppress;
    bool m_raised;
};
