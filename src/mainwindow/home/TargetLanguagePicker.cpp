/*
 * A combo box of the target languages, with an overlay label (the cover) that sits on top of it
 * while it is locked. Each row holds a native name as its text and an English name as its item
 * data. A user's choice stores that data in m_target and emits targetChosen. setTargetLanguage
 * sets the row and the cover text from outside without emitting anything. setLocked disables the
 * combo and shows the cover, and placeCover keeps the cover over the combo on every resize.
 */
#include "mainwindow/home/TargetLanguagePicker.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTComboBox.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/home/TargetLanguages.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The native name on a surfaceRaised plate, radius 5.
class Cover : public VTLabel {
public:
    Cover()
        : VTLabel({}, VTColor::textTertiary())
    {
        vtHideFromAccessibility(this);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        // At opacity 0.9, a trace of the disabled combo shows through the cover.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.9);
        setGraphicsEffect(fade);
        // Mouse events pass through the cover to the disabled combo below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(VTColor::surfaceRaised().resolve(this));
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        VTLabel::paintEvent(event);
    }
};

} // namespace

TargetLanguagePicker::TargetLanguagePicker(QWidget* parent)
    : QWidget(parent)
    , m_combo(new VTComboBox)
    , m_cover(new Cover)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    setMaximumWidth(maximumPickerWidth);
    for (const TargetLanguage& language : TargetLanguages::all())
        m_combo->addItem(language.nativeName, language.englishName);
    m_combo->setAccessibleName(L10n::tr(QStringLiteral("译文语言")));
    VTFocusRing::attach(m_combo, 6);
    m_cover->setParent(this);
    m_cover->hide();
    // activated fires only on a user's choice, so the setCurrentIndex call in setTargetLanguage
    // does not come back as targetChosen.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        m_target = m_combo->itemData(index).toString();
        Q_EMIT targetChosen(m_target);
    });
}

void TargetLanguagePicker::setTargetLanguage(const QString& englishName)
{
    m_target = englishName;
    // findData returns -1 for a name that is not in the list, and setCurrentIndex(-1) leaves no
    // row selected.
    m_combo->setCurrentIndex(m_combo->findData(englishName));
    // The cover text is kept current even while unlocked, so locking shows the right name without
    // another call.
    m_cover->setText(TargetLanguages::nativeName(englishName));
}

void TargetLanguagePicker::setLocked(bool locked)
{
    m_locked = locked;
    m_combo->setEnabled(!locked);
    m_cover->setVisible(locked);
    // raise keeps the cover stacked above its sibling combo.
    if (locked) {
        placeCover();
        m_cover->raise();
    }
}

void TargetLanguagePicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCover();
}

void TargetLanguagePicker::placeCover()
{
    const QRect box = m_combo->geometry();
    // Example: a combo at y 10 with height 20 has center y (10+29)/2 = 19. The height becomes 24,
    // so the cover spans y 8 to 31 and fully hides the combo.
    const int height = qMax(24, box.height());
    m_cover->setGeometry(box.left(), box.center().y() - height / 2 + 1, box.width(), height);
}
