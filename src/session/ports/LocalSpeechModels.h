#pragma once
// SpeechModels over the model store in the user's data folder and its catalogue.
#include "session/ports/SpeechModels.h"

class LocalSpeechModels final : public SpeechModels {
public:
    explicit LocalSpeechModels(ModelStore store = ModelStore());

    QSet<QString> installedLocales() const override;
    QCoro::Task<ModelStore::SupportedLocales> supportedLocales() const override;
    QCoro::Task<InstallOutcome> install(QString localeID, std::function<void(double)> onProgress,
                                        std::shared_ptr<ModelStore::Cancellation> cancellation) override;
    QCoro::Task<bool> release(QString localeID) override;

private:
    ModelStore m_store;
};
