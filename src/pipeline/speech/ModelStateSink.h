#pragma once
// Where the transcription engine publishes model state for the session object:
// the download progress per locale (a map keyed by the locale identifier as the
// caller gave it) and the set of installed, normalised locales. The session
// connects these to its own published values; unset callbacks are skipped.
#include <QSet>
#include <QString>

#include <functional>

struct ModelStateSink {
    // Creates or replaces the locale's progress entry.
    std::function<void(const QString& locale, double fraction)> setProgress;
    std::function<bool(const QString& locale)> hasProgress;
    std::function<void(const QString& locale)> removeProgress;
    std::function<void(const QSet<QString>& normalisedLocales)> setInstalledLocales;
};
