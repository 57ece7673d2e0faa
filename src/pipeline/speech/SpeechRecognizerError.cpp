/*
 * Maps a recogniser error to the user's message: one translated text per kind, and the shared
 * unknown-error text for any other exception or a kind outside the switch.
 */
#include "pipeline/speech/SpeechRecognizerError.h"

#include "foundation/L10n.h"

QString SpeechRecognizerError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::invalidConfiguration:
        return trAny(QStringLiteral("语音模型的文件不完整"));
    case Kind::modelUnreadable:
        return trAny(QStringLiteral("无法加载语音模型"));
    case Kind::noRecognizer:
        return trAny(QStringLiteral("此语音模型没有可用的识别器"));
    case Kind::decodingFailed:
        return trAny(QStringLiteral("识别器处理音频时出错"));
    }
    return trAny(QStringLiteral("未知错误"));
}

QString SpeechRecognizerError::describe(const std::exception& error)
{
    // The technical detail given to runtime_error never reaches the user; only the kind does.
    if (const auto* own = dynamic_cast<const SpeechRecognizerError*>(&error))
        return own->localizedDescription();
    return trAny(QStringLiteral("未知错误"));
}
