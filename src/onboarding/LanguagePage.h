#pragma once
// The first-run page that asks for the user's own language: one tile per UI
// language (in its own name), in columns at least 140 px wide. A tile sets the
// interface language and then the translation target language; the page's
// texts switch at once. Shown while no UI language is stored, it stores the
// system's. Main thread.
#include <QWidget>

class AdaptiveTileGrid;
class CaptionState;
class LanguageChoiceTile;
class VTLabel;

class LanguagePage : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePage(CaptionState& state, QWidget* parent = nullptr);

    // The tile of a UI language code; null for an unknown code.
    LanguageChoiceTile* tile(const QString& code) const;
    VTLabel* titleLabel() const { return m_title; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const QString& code);
    void refresh();

    CaptionState& m_state;
    VTLabel* m_title;
    VTLabel* m_explanation;
    VTLabel* m_footnote;
    AdaptiveTileGrid* m_grid;
};
