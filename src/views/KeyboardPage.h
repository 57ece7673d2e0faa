#pragma once
// The container every page of the main window and of the first-run window sits
// in: objectName "vt-page-" + id (its accessibility identifier), one
// accessibility grouping whose children stay reachable one by one, and one
// contiguous stretch of the Tab chain, so Tab walks the page's controls in
// order before it leaves the page.
#include <QWidget>

class KeyboardPage : public QWidget {
    Q_OBJECT
public:
    static QString identifier(const QString& id) { return QStringLiteral("vt-page-") + id; }

    // Takes `content` as its only child, filling the container.
    KeyboardPage(QWidget* content, const QString& id, QWidget* parent = nullptr);

    QString pageId() const { return m_id; }
    QWidget* content() const { return m_content; }

    // Puts every focusable control inside the page one after another in the
    // Tab chain, in the order they appear in the chain now.
    void gatherTabChain();

protected:
    bool event(QEvent* event) override;

private:
    QString m_id;
    QWidget* m_content;
};

// Wraps `content` in a KeyboardPage with `id` ("main-" + page id in the main window).
KeyboardPage* vtKeyboardPage(QWidget* content, const QString& id);
