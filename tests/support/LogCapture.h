#pragma once
// Collects the messages of one logging category while it lives (main thread;
// one capture at a time). Messages of other categories go to the handler
// that was installed before.
#include <QLoggingCategory>
#include <QStringList>

class LogCapture {
public:
    explicit LogCapture(const char* category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        LogCapture* self = s_current;
        if (self && context.category && QLatin1String(context.category) == QLatin1String(self->m_category)) {
            self->m_lines.append(text);
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, text);
    }

    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
    static inline LogCapture* s_current = nullptr;
};
