#pragma once
// The about block at the foot of the help page: the captions symbol, the
// product name, the version line and the privacy text, each centred in the
// full width it is given.
#include <QWidget>

class VTLabel;

class AboutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int symbolSide = 40;

    explicit AboutView(QWidget* parent = nullptr);

    VTLabel* nameLabel() const { return m_name; }
    VTLabel* versionLabel() const { return m_version; }
    VTLabel* privacyLabel() const { return m_privacy; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    VTLabel* m_name;
    VTLabel* m_version;
    VTLabel* m_privacy;
};
