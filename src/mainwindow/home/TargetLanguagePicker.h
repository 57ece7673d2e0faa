#pragma once
// The target-language picker of the home and languages pages: a drop-down of
// the ten target languages (native names shown, English names as values),
// at most 240 px wide. While locked (a session runs) the drop-down is disabled
// and covered by the current language's native name on a raised plate; the
// cover is not seen by accessibility. Main thread.
#include <QString>
#include <QWidget>

class QComboBox;
class VTLabel;

class TargetLanguagePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumPickerWidth = 240;

    explicit TargetLanguagePicker(QWidget* parent = nullptr);

    // The English name shown as chosen; one that is not in the list selects no row.
    void setTargetLanguage(const QString& englishName);
    QString targetLanguage() const { return m_target; }
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    QComboBox* comboBox() const { return m_combo; }
    // The cover drawn while locked.
    VTLabel* lockedCover() const { return m_cover; }

Q_SIGNALS:
    // The user chose a language (its English name).
    void targetChosen(const QString& englishName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCover();

    QString m_target;
    bool m_locked = false;
    QComboBox* m_combo;
    VTLabel* m_cover;
};
