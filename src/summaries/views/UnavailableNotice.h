#pragma once
// "Nothing to show here": a symbol, a title and an optional description,
// centred, in textSecondary. Used for a record without summary, an empty
// records folder and a search without result. The description is plain text.
#include <QWidget>

class PlainTextLabel;

class UnavailableNotice : public QWidget {
    Q_OBJECT
public:
    UnavailableNotice(const QString& symbol, const QString& title, const QString& description = {},
                      QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    void setTitle(const QString& title);
    void setDescription(const QString& description);

private:
    PlainTextLabel* m_title;
    PlainTextLabel* m_description;
};
