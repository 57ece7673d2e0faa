// Shows the notch kit with sample content, so its states can be looked at by
// hand or saved as pictures.
//
//   vt-notch [--style auto|notch|floating] [--state expanded|compact|hidden]
//            [--appearance light|dark] [--screen NAME] [--png FILE]
//            [--info [--ring VALUE]]
//
// --info shows the ready-made notice instead: an icon, a title and a
// description, with a progress ring (at VALUE, default 0.25) right of the
// housing in the compact state.
//
// Without --png the panel stays on screen until the program is interrupted.
// With --png: on X11 (the panel on a real display, with a compositor for the
// translucency) the screen region of the panel is captured; on the offscreen
// platform the panel is drawn over a plain desktop backdrop. Set
// VANTOREL_SIMULATED_NOTCH=WxH to give the first built-in screen (else the first
// screen) a camera housing.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellInfo.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "BrimwellKit/ScreenGeometry.h"
#include "foundation/L10n.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

namespace {

// A round mark with a glyph, as the sample's compact leading view.
class SampleDot final : public QWidget {
public:
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double d = std::min(width(), height());
        const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
        p.setBrush(QColor(52, 199, 89));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        p.setBrush(Qt::white);
        p.drawEllipse(r.adjusted(d * 0.32, d * 0.32, -d * 0.32, -d * 0.32));
    }
};

// Five level bars, as the sample's compact trailing view.
class SampleBars final : public QWidget {
public:
    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double levels[] = {0.4, 0.8, 1.0, 0.6, 0.3};
        const double w = 4, gap = 3;
        for (int i = 0; i < 5; ++i) {
            const double h = std::max(3.0, height() * 0.8 * levels[i]);
            p.setBrush(QColor(255, 255, 255, 220));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(i * (w + gap), (height() - h) / 2, w, h), 2, 2);
        }
    }
};

QWidget* sampleExpanded()
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* dot = new SampleDot;
    dot->setFixedSize(36, 36);
    row->addWidget(dot);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = new QLabel(L10n::tr("字幕进行中"));
    QFont f = title->font();
    f.setPixelSize(15);
    f.setBold(true);
    title->setFont(f);
    auto* line = new QLabel(L10n::tr("正在收听系统声音并实时翻译。"));
    QFont small = line->font();
    small.setPixelSize(12);
    line->setFont(small);
    title->setStyleSheet(QStringLiteral("color: white"));
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150)"));
    column->addWidget(title);
    column->addWidget(line);
    row->addLayout(column);
    row->addStretch();
    w->setMinimumWidth(340);
    return w;
}

std::optional<ScreenInfo> chooseScreen(const QString& name)
{
    const QList<ScreenInfo> screens = QtScreenInfoSource::shared().screens();
    for (const ScreenInfo& s : screens) {
        if (!name.isEmpty() ? s.name == name : ScreenGeometry::hasNotch(s))
            return s;
    }
    if (!name.isEmpty() || screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QImage capture(BrimwellPanel& panel, bool dark)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen* screen = panel.windowHandle()->screen();
        const QRect g = panel.geometry().translated(-screen->geometry().topLeft());
        return screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    }
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient desk(0, 0, 0, image.height());
    desk.setColorAt(0, dark ? QColor(38, 40, 48) : QColor(214, 222, 235));
    desk.setColorAt(1, dark ? QColor(20, 21, 26) : QColor(238, 241, 246));
    p.fillRect(image.rect(), desk);
    panel.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes -style/--style for itself: keep ours out of its sight.
    QStringList arguments;
    std::vector<char*> qtArgv;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
        const QByteArray a(argv[i]);
        if ((a == "--style" || a == "-style") && i + 1 < argc) {
            arguments.append(QString::fromLocal8Bit(argv[++i]));
            continue;
        }
        if (!a.startsWith("--style=") && !a.startsWith("-style="))
            qtArgv.push_back(argv[i]);
    }
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"style", "auto, notch or floating.", "style", "auto"});
    parser.addOption({"state", "expanded, compact or hidden.", "state", "expanded"});
    parser.addOption({"appearance", "light or dark (the desktop behind the panel).", "appearance", "dark"});
    parser.addOption({"screen", "Screen name (default: one with a housing, else the first).", "name"});
    parser.addOption({"png", "Save the panel as PNG and exit.", "file"});
    parser.addOption({"info", "Show the ready-made notice (icon, title, description, ring)."});
    parser.addOption({"ring", "The notice's ring value (0 to 1).", "value", "0.25"});
    parser.process(arguments);

    const QString styleName = parser.value("style");
    const BrimwellStyle style = styleName == "notch" ? BrimwellStyle::notch()
                              : styleName == "floating" ? BrimwellStyle::floating()
                                                        : BrimwellStyle::automatic();
    const QString stateName = parser.value("state");
    const bool dark = parser.value("appearance") != "light";
    const auto screen = chooseScreen(parser.value("screen"));
    if (!screen) {
        std::fprintf(stderr, "vt-notch: no such screen\n");
        return 2;
    }

    const bool info = parser.isSet("info");
    auto ring = std::make_shared<ProgressValue>(parser.value("ring").toDouble());
    std::unique_ptr<BrimwellInfo> notice;
    std::unique_ptr<Brimwell> own;
    if (info) {
        notice = std::make_unique<BrimwellInfo>(BrimwellInfo::Label::systemImage(QStringLiteral("dialog-information")),
                                                L10n::tr("字幕进行中"), L10n::tr("正在收听系统声音并实时翻译。"),
                                                std::nullopt, BrimwellInfo::Label::progress(ring), BrimwellHoverBehavior(),
                                                style);
    } else {
        own = std::make_unique<Brimwell>(BrimwellHoverBehavior::All, style, sampleExpanded, [] { return new SampleDot; },
                                         [] { return new SampleBars; });
    }
    const Brimwell& presenter = info ? notice->presenter() : *own;
    auto expand = [&] { return info ? notice->expand(*screen) : own->expand(*screen); };
    std::optional<QCoro::Task<>> hiding;
    if (stateName == "hidden") {
        // Hidden while the panel is still up: the closing animation has run, the
        // fade has not started yet (it follows 0.25 s after the hide).
        QCoro::waitFor(expand());
        hiding.emplace(info ? notice->hide() : own->hide());
        spin(100);
    } else if (stateName == "compact") {
        QCoro::waitFor(info ? notice->compact(*screen) : own->compact(*screen));
    } else {
        QCoro::waitFor(expand());
    }
    auto* panel = presenter.window() ? dynamic_cast<BrimwellPanel*>(presenter.window()->widget()) : nullptr;
    if (!panel) {
        std::fprintf(stderr, "vt-notch: nothing shown (compact on a screen without a housing hides)\n");
        return 1;
    }
    panel->content()->finishAnimations();
    std::printf("screen %s, style %s, state %s, panel %dx%d+%d+%d\n", qPrintable(screen->name), qPrintable(styleName),
                qPrintable(stateName), panel->width(), panel->height(), panel->x(), panel->y());

    const QString png = parser.value("png");
    if (png.isEmpty())
        return app.exec();
    if (stateName != "hidden")
        spin(info ? 1100 : 400); // the fade-in, a ring's first sweep, the compositor's first frame
    panel->content()->finishAnimations();
    spin(50); // repainted, still before a hidden panel's fade

    if (!capture(*panel, dark).save(png)) {
        std::fprintf(stderr, "vt-notch: cannot write %s\n", qPrintable(png));
        return 1;
    }
    return 0;
}
