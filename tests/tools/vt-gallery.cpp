// Shows every control of the design system in the light and the dark
// appearance, side by side, so they can be looked at by hand.
//
//   vt-gallery [--appearance light|dark|both] [--png FILE]
//
// With --png the window is rendered to FILE as PNG and the program exits; one
// switch has the keyboard focus so the focus ring shows. No display is needed
// for that: the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include "session/AppLanguagePreference.h"
#include "foundation/ui/MainPageTitle.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTCaptionLineHeight.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "foundation/ui/VTSidebarToggle.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>

namespace {

// A pane filled with one colour token.
class Backdrop : public QWidget {
public:
    // Keeps a reference to the token, so the token passed in must outlive the widget. It is
    // resolved on each paint, so the fill follows the appearance in effect for this widget.
    explicit Backdrop(const VTDynamicColor& colour, QWidget* parent = nullptr) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), m_colour.resolve(this));
    }

private:
    const VTDynamicColor& m_colour;
};

// A colour token as a swatch with its name.
class Swatch : public QWidget {
public:
    explicit Swatch(const VTDynamicColor& colour, QWidget* parent = nullptr) : QWidget(parent), m_colour(colour)
    {
        setFixedSize(150, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(VTColor::textTertiary().resolve(this), 1));
        painter.setBrush(m_colour.resolve(this));
        // The half-pixel origin puts the 1 px border on pixel centres, so the antialiased 19 px
        // square stays sharp.
        painter.drawRoundedRect(QRectF(0.5, 2.5, 19, 19), 4, 4);
        QFont f = font();
        f.setPixelSize(10);
        painter.setFont(f);
        painter.setPen(VTColor::textSecondary().resolve(this));
        // Cuts off as many characters as "vt.color." has, so "vt.color.brand" shows as "brand".
        // The prefix itself is not checked.
        painter.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter,
                         m_colour.name().mid(int(qstrlen("vt.color."))));
    }

private:
    const VTDynamicColor& m_colour;
};

// Two caption lines at a fixed 30 px pitch, with the pitch marked.
class CaptionSample : public QWidget {
public:
    explicit CaptionSample(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(300, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(VTColor::surfaceSelected().resolve(this), 1));
        // Guide lines at y = 0, 30 and 60, 30 px apart to match the pitch passed to
        // vtCaptionLineHeight below.
        for (int y = 0; y <= 60; y += 30)
            painter.drawLine(0, y, width(), y);
        QTextDocument document;
        document.setPlainText(QStringLiteral("Caption lines keep one pitch\nwhatever the font says."));
        vtCaptionLineHeight(document, 16, 30);
        // Wrapped to the widget's width so long text breaks inside the 300 px sample.
        document.setTextWidth(width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, VTColor::historyInk().resolve(this));
        document.documentLayout()->draw(&painter, context);
    }
};

// An 11 px bold label in the secondary text colour that names each section.
VTLabel* heading(const QString& text)
{
    auto* label = new VTLabel(text, VTColor::textSecondary());
    QFont f = label->font();
    f.setPixelSize(11);
    f.setBold(true);
    label->setFont(f);
    return label;
}

VTNativeSwitch* makeSwitch(const QString& text, VTControlSize size, bool on, bool enabled = true)
{
    auto* control = new VTNativeSwitch(text);
    control->setControlSize(size);
    control->setChecked(on);
    control->setEnabled(enabled);
    return control;
}

// Returned by makePane so main can focus one switch of the first pane before taking the picture.
struct Pane {
    QWidget* widget = nullptr;
    VTNativeSwitch* focusTarget = nullptr;
};

// Builds one appearance's column of controls. The mode is forced on the backdrop so that it and
// every control below resolve their colour tokens in that mode.
Pane makePane(VTAppearanceMode mode)
{
    auto* pane = new Backdrop(VTColor::surfaceBase());
    VTAppearance::force(pane, mode);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->addWidget(new VTSidebarToggle(QStringLiteral("Show sidebar"), QStringLiteral("Hide sidebar")));
    top->addWidget(new MainPageTitle(mode == VTAppearanceMode::Dark ? QStringLiteral("Dark") : QStringLiteral("Light")));
    top->addStretch();
    column->addLayout(top);

    column->addWidget(heading(QStringLiteral("COLOURS")));
    auto* swatches = new QGridLayout;
    swatches->setHorizontalSpacing(8);
    swatches->setVerticalSpacing(2);
    const QList<const VTDynamicColor*> tokens{
        &VTColor::surfaceBase(), &VTColor::surfaceRaised(), &VTColor::surfaceSelected(), &VTColor::textPrimary(),
        &VTColor::textSecondary(), &VTColor::textTertiary(), &VTColor::notchBackground(), &VTColor::historyInk(),
        &VTColor::error(), &VTColor::warning(), &VTColor::brand(), &VTColor::brandOn()};
    for (int i = 0; i < tokens.size(); ++i)
        swatches->addWidget(new Swatch(*tokens[i]), i / 3, i % 3);
    column->addLayout(swatches);

    column->addWidget(heading(QStringLiteral("BUTTONS")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(new VTButton(VTButton::Style::Filled, QStringLiteral("Start")));
    auto* stop = new VTButton(VTButton::Style::Filled, QStringLiteral("Stop"));
    vtPrimaryButton(stop, true);
    buttons->addWidget(stop);
    auto* filledOff = new VTButton(VTButton::Style::Filled, QStringLiteral("Disabled"));
    filledOff->setEnabled(false);
    buttons->addWidget(filledOff);
    buttons->addWidget(new VTButton(VTButton::Style::Quiet, QStringLiteral("Quiet")));
    auto* quietFocused = new VTButton(VTButton::Style::Quiet, QStringLiteral("Focused"));
    buttons->addWidget(quietFocused);
    buttons->addWidget(new VTButton(VTButton::Style::Link, QStringLiteral("Link")));
    buttons->addStretch();
    column->addLayout(buttons);
    // A permanent ring, so every pane shows what keyboard focus looks like.
    new VTFocusOutline(quietFocused, quietFocused->focusRingRadius(), true);

    column->addWidget(heading(QStringLiteral("SWITCHES")));
    auto* switches = new QGridLayout;
    switches->setHorizontalSpacing(16);
    switches->setVerticalSpacing(0);
    const std::pair<const char*, VTControlSize> sizes[] = {{"Mini", VTControlSize::Mini},
                                                           {"Small", VTControlSize::Small},
                                                           {"Regular", VTControlSize::Regular},
                                                           {"Large", VTControlSize::Large}};
    // The widget is known now, but focusTarget is only set once that switch is made below.
    Pane result{pane, nullptr};
    // Rows 0 to 3 hold each size, on in column 0 and off in column 1. Rows 4 and 5 follow with the
    // disabled pair and the focus and two-line switches.
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(sizes[i].first);
        switches->addWidget(makeSwitch(name + QStringLiteral(" on"), sizes[i].second, true), i, 0);
        switches->addWidget(makeSwitch(name + QStringLiteral(" off"), sizes[i].second, false), i, 1);
    }
    switches->addWidget(makeSwitch(QStringLiteral("Disabled on"), VTControlSize::Regular, true, false), 4, 0);
    switches->addWidget(makeSwitch(QStringLiteral("Disabled off"), VTControlSize::Regular, false, false), 4, 1);
    result.focusTarget = makeSwitch(QStringLiteral("Keyboard focus"), VTControlSize::Regular, true);
    switches->addWidget(result.focusTarget, 5, 0);

    auto* twoLine = new VTNativeSwitch;
    auto* labelBox = new QWidget;
    auto* labelColumn = new QVBoxLayout(labelBox);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(0);
    labelColumn->addWidget(new VTLabel(QStringLiteral("Show source text")));
    auto* caption = new VTLabel(QStringLiteral("Above the translation"), VTColor::textSecondary());
    QFont small = caption->font();
    small.setPixelSize(11);
    caption->setFont(small);
    labelColumn->addWidget(caption);
    // A switch with a two-line label: a main line and a smaller secondary caption built as one
    // widget.
    twoLine->setLabelWidget(labelBox);
    switches->addWidget(twoLine, 5, 1);
    column->addLayout(switches);

    column->addWidget(heading(QStringLiteral("SEGMENTED PICKER")));
    const QList<VTSegmentedPicker::Option> options{{QStringLiteral("Small"), QStringLiteral("small")},
                                                   {QStringLiteral("Medium"), QStringLiteral("medium")},
                                                   {QStringLiteral("Large"), QStringLiteral("large")}};
    auto* picker = new VTSegmentedPicker(QStringLiteral("Caption size"), options);
    picker->setSelection(QStringLiteral("medium"));
    column->addWidget(picker);
    // The same options, disabled, so the disabled look shows next to the enabled one.
    auto* pickerOff = new VTSegmentedPicker(QStringLiteral("Caption size"), options);
    pickerOff->setSelection(QStringLiteral("small"));
    pickerOff->setEnabled(false);
    column->addWidget(pickerOff);

    column->addWidget(heading(QStringLiteral("CAPTION LINE HEIGHT")));
    column->addWidget(new CaptionSample);
    column->addStretch();
    return result;
}

// Asks for activation, then handles events in slices of up to 50 ms until the window is active or
// 5 s have passed. It returns whether activation happened, since without it no focus ring is
// drawn.
bool waitUntilActive(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    const QDeadlineTimer deadline(5000);
    while (!window->isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return window->isActiveWindow();
}

// Whether the command line asks for a picture only; read before the
// application object exists, since that picks the platform.
bool wantsPngOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Anything after "--" is not an option, so a file that happens to be named "--png" does
        // not count.
        if (arg == "--")
            break;
        // Matches both "--png FILE" and "--png=FILE".
        if (arg == "--png" || arg.startsWith("--png="))
            return true;
    }
    return false;
}

// Why `path` cannot take the picture, or nothing.
std::optional<QString> pngPathProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("--png needs a file name");
    const QFileInfo file(path);
    // For example "out/gallery.png" is refused when the folder "out" does not exist, and an
    // existing folder's own path is refused as well.
    if (!file.absoluteDir().exists())
        return QStringLiteral("the folder %1 does not exist").arg(file.absolutePath());
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Set only if the caller has not picked a platform, and only before QApplication reads it.
    if (wantsPngOnly(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppLanguagePreference::applyProcessLanguage();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The design system's controls in light and dark."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Render the window to FILE and exit."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.process(app);
    const QString which = parser.value(QStringLiteral("appearance"));
    if (which != QLatin1String("light") && which != QLatin1String("dark") && which != QLatin1String("both")) {
        qCritical("--appearance must be light, dark or both");
        return 2;
    }
    const bool toPng = parser.isSet(QStringLiteral("png"));
    const QString png = parser.value(QStringLiteral("png"));
    // The path is checked only when --png is given; a bad path ends with status 2 before any
    // window is built.
    if (const auto problem = toPng ? pngPathProblem(png) : std::nullopt) {
        qCritical("%s", qPrintable(*problem));
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Design gallery"));
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    VTNativeSwitch* focusTarget = nullptr;
    // Light is built first, so with "both" it is on the left and supplies the focus target.
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        if (which != QLatin1String("both") && which != VTAppearance::name(mode))
            continue;
        const Pane pane = makePane(mode);
        row->addWidget(pane.widget);
        if (!focusTarget)
            focusTarget = pane.focusTarget;
    }
    window.show();
    // Without --png the gallery stays open until the user closes it.
    if (!toPng)
        return app.exec();

    if (!waitUntilActive(&window))
        qWarning("the window did not become active; no focus ring will show");
    // Tab is given as the reason, as if the switch had been reached from the keyboard.
    focusTarget->setFocus(Qt::TabFocusReason);
    // Lets the focus change and the repaints it causes be handled before the window is grabbed.
    QApplication::processEvents();
    // A write failure is reported and ends with status 1; otherwise the program exits 0 without
    // running the event loop.
    if (!window.grab().save(png, "PNG")) {
        qCritical("cannot write %s", qPrintable(png));
        return 1;
    }
    return 0;
}
