#pragma once
// The about block at the foot of the help page: the captions symbol, the
// product name and the version line, each centred in the full width it is
// given. (The privacy text has its own box higher up the page.)
#include <QWidget>

class VTLabel;

class AboutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int symbolSide = 40;

    explicit AboutView(QWidget* parent = nullptr);

    VTLabel* nameLabel() const { return m_name; }
    VTLabel* versionLabel() const { return m_version; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    VTLabel* m_name;
    VTLabel* m_version;
};
