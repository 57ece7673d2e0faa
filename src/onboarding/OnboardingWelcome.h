#pragma once
// The first page of the first-run window: the application icon (96 px, not
// announced), "Vantorel" as written, the two-line tagline and the privacy
// statement it is given, centred in a column with a 32 px margin.
#include <QWidget>

class VTLabel;

class OnboardingWelcome : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSide = 96;

    explicit OnboardingWelcome(const QString& privacy, QWidget* parent = nullptr);

    VTLabel* nameLabel() const { return m_name; }
    VTLabel* taglineLabel() const { return m_tagline; }
    VTLabel* privacyLabel() const { return m_privacy; }
    QWidget* icon() const { return m_icon; }

private:
    QWidget* m_icon;
    VTLabel* m_name;
    VTLabel* m_tagline;
    VTLabel* m_privacy;
};
