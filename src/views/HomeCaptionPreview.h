#pragma once
// The caption preview card: a dark card shaped like the live caption strip
// (the translation above the source, an accent bar beside them) and a status
// line under it. It knows nothing of the session: its owner passes the texts,
// the live captions or an example. Used by the home page and the first run.
//
// The card is always dark. Its text area is 62 px high when compact and 102 px
// otherwise, its corners 12 px round for the desktop panel and 24 px for the
// island; both changes ease out over 0.22 s, at once when the desktop asks for
// less motion, and never for the first content. Main thread.
#include <QString>
#include <QWidget>

class QScrollArea;
class QVariantAnimation;
class VTLabel;

struct HomeCaptionPreviewContent {
    QString source;      // source lines, joined by line feeds; may be empty
    QString translation; // translated lines; may be empty
    QString status;      // under the card, and inside it when both texts are empty
    bool warning = false; // the status in the warning colour
    bool compact = false;
    QString display = QStringLiteral("both"); // "both", "translation", "source"; anything else is "both"
    bool desktop = false;   // the desktop panel's shape rather than the island's
    bool isExample = false; // the texts are an example: the line under the card says so

    bool operator==(const HomeCaptionPreviewContent&) const = default;
};

class HomeCaptionPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactTextHeight = 62;
    static constexpr int regularTextHeight = 102;
    static constexpr qreal desktopRadius = 12;
    static constexpr qreal islandRadius = 24;
    static constexpr int maximumCardWidth = 400;
    static constexpr int motionMilliseconds = 220;

    // The example sentence in a target language (by its English name, exact
    // comparison); the English sentence for any other name.
    static QString sampleTranslation(const QString& targetLanguage);

    // Follows the desktop's reduced-motion setting until setReduceMotion() is called.
    explicit HomeCaptionPreview(QWidget* parent = nullptr);

    void setContent(const HomeCaptionPreviewContent& content);
    const HomeCaptionPreviewContent& content() const { return m_content; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // What is drawn now.
    QWidget* card() const { return m_card; }
    VTLabel* translationLine() const { return m_translation; }
    VTLabel* sourceLine() const { return m_source; }
    VTLabel* emptyStateLine() const { return m_empty; }
    VTLabel* statusLine() const { return m_status; }
    bool accentBarShown() const;
    int textAreaHeight() const;
    qreal cornerRadius() const { return m_radius; }
    QVariantAnimation* heightAnimation() const { return m_heightMotion; }
    QVariantAnimation* radiusAnimation() const { return m_radiusMotion; }

private:
    void refreshLines();
    void moveTo(QVariantAnimation* motion, const QVariant& from, const QVariant& to, bool animate);
    void setTextAreaHeight(int height);
    void setCornerRadius(qreal radius);

    HomeCaptionPreviewContent m_content;
    bool m_hasContent = false;
    bool m_reduceMotion = false;
    bool m_reduceMotionFixed = false;
    qreal m_radius = islandRadius;
    QWidget* m_card;
    QScrollArea* m_scroll;
    QWidget* m_column;
    VTLabel* m_translation;
    VTLabel* m_source;
    VTLabel* m_empty;
    VTLabel* m_status;
    QVariantAnimation* m_heightMotion;
    QVariantAnimation* m_radiusMotion;
};
