#pragma once
// One frequent meeting language on the languages page: its display name, a
// flexible space and the state of its speech model (a check mark named
// "模型已安装", the download bar below 1, else "需下载"), then a remove button
// named "删除 <name>".
//
// For assistive technologies the row is a container of two elements: the
// status group, one element named by the display name whose value is the
// model state ("已安装", "下载中 N%", "需下载"), and the remove button.
#include "mainwindow/languages/LanguagesRules.h"

#include <QString>
#include <QWidget>

class ModelDownloadProgress;
class QHBoxLayout;
class VTButton;
class VTLabel;

// The name and the model state, read as one element.
class MeetingLocaleStatus : public QWidget {
    Q_OBJECT
public:
    MeetingLocaleStatus(const QString& name, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QString value() const { return m_value; }
    void setModelState(const LanguagesRules::LocaleModelState& state);

    // The shown status: the check mark, the bar or the "需下载" text (one at a time).
    QWidget* installedMark() const { return m_installed; }
    ModelDownloadProgress* progressBar() const { return m_progress; }
    VTLabel* needsDownloadText() const { return m_needsDownload; }

private:
    QString m_name;
    QString m_value;
    QWidget* m_installed;
    ModelDownloadProgress* m_progress;
    VTLabel* m_needsDownload;
};

class MeetingLocaleRow : public QWidget {
    Q_OBJECT
public:
    // `name` is the locale's display name in the UI language.
    MeetingLocaleRow(const QString& identifier, const QString& name, QWidget* parent = nullptr);

    QString identifier() const { return m_identifier; }
    MeetingLocaleStatus* status() const { return m_status; }
    VTButton* removeButton() const { return m_remove; }
    void setModelState(const LanguagesRules::LocaleModelState& state) { m_status->setModelState(state); }

Q_SIGNALS:
    void removeRequested(const QString& identifier);

private:
    QString m_identifier;
    MeetingLocaleStatus* m_status;
    VTButton* m_remove;
};
