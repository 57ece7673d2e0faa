#pragma once
// What the session downloads, lists and releases speech models through: the
// local model store, or a fake in tests. Locales are passed in the session's
// form ("en_US"); installedLocales() answers in the store's normalised form ("en_us").
#include "pipeline/speech/ModelStore.h"

#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class SpeechModels {
public:
    enum class InstallOutcome {
        NothingToInstall, // already there
        Installed,
        Failed,
        Cancelled,
    };

    virtual ~SpeechModels() = default;
    virtual QSet<QString> installedLocales() const = 0;
    // Model keys of every locale a model exists for, installed or offered for
    // download, sorted; the installed ones alone where nothing else is known,
    // and marked so when the catalogue could not be reached.
    virtual QCoro::Task<ModelStore::SupportedLocales> supportedLocales() const;
    // Downloads and installs the locale's model unless it is installed.
    // `onProgress` gets the downloaded fraction (0...1) on the main thread.
    virtual QCoro::Task<InstallOutcome> install(QString localeID, std::function<void(double)> onProgress,
                                                std::shared_ptr<ModelStore::Cancellation> cancellation) = 0;
    // Removes the locale's downloaded model; false when there was none to remove.
    virtual QCoro::Task<bool> release(QString localeID) = 0;
};

inline QCoro::Task<ModelStore::SupportedLocales> SpeechModels::supportedLocales() const
{
    const QSet<QString> installed = installedLocales();
    QStringList sorted(installed.begin(), installed.end());
    sorted.sort();
    co_return ModelStore::SupportedLocales{sorted, true};
}
